#pragma once

#include <chrono>
#include <cstddef>

#include "db/database.hpp"

namespace veridraft::domain {

// Uploads issued to a link but never attached, older than `grace` (the setting
// external_upload_grace_seconds; an upload URL lives 15 minutes and the page attaches at once): each record is deleted
// and its object path queued in storage_removals, in one transaction per upload, so the storage sweep removes the file.
// A record attached meanwhile is kept (the delete asks again under its lock). Handles at most `batch`; returns how many
// it released. Throws db::DbError.
std::size_t release_unattached_uploads(db::Database& database, std::chrono::seconds grace, std::size_t batch);

}  // namespace veridraft::domain
