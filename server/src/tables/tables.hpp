/*
 * Declares one builder per stored table. Each builder returns a schema::Table by value, so every
 * call yields its own description and no state is shared between callers.
 */
#pragma once

#include "schema/table.hpp"

// One function per table: its columns, unique keys, access predicates, column masks and write
// hooks, declared together in the table's own module. schema/catalog.cpp lists them.
namespace veridraft::tables {

schema::Table profiles();
schema::Table projects();
schema::Table project_members();
schema::Table invitations();
schema::Table sheets();
schema::Table markups();
schema::Table project_folders();
schema::Table project_tags();
schema::Table sheet_tags();
// The builder lets members with view rights read rows, and gives insert, update and remove to
// members who may upload sheets.
schema::Table version_sets();
schema::Table project_groups();
schema::Table project_group_members();
schema::Table notifications();
schema::Table sheet_comments();
schema::Table share_links();
schema::Table channels();
schema::Table channel_members();
schema::Table messages();
schema::Table message_drawing_refs();
schema::Table message_reactions();
schema::Table issue_stamps();
schema::Table rfis();
schema::Table issues();
schema::Table issue_activity();
// issue_comments, submittal_comments and rfi_comments come from one shared builder. They differ
// only in table name, record column, record table and the capability needed to comment.
schema::Table issue_comments();
// issue_photos, rfi_attachments and submittal_attachments tie every stored path to their record's
// folder, and queue their files before rows are deleted.
schema::Table issue_photos();
// The three watcher tables share one builder, and each allows one row per record and user.
schema::Table issue_watchers();
schema::Table rfi_activity();
schema::Table rfi_comments();
schema::Table rfi_watchers();
schema::Table rfi_attachments();
schema::Table submittal_items();
schema::Table submittal_reviews();
schema::Table submittal_activity();
schema::Table submittal_comments();
schema::Table submittal_watchers();
schema::Table submittal_attachments();
schema::Table change_orders();
schema::Table change_order_links();
schema::Table external_tokens();
schema::Table daily_logs();
schema::Table inspection_logs();
schema::Table approval_lines();
schema::Table approval_steps();
schema::Table agents();
schema::Table agent_project_grants();
schema::Table api_tokens();
schema::Table agent_ledger();
schema::Table orgs();
schema::Table org_members();
schema::Table org_invitations();
schema::Table org_member_identities();

}  // namespace veridraft::tables
