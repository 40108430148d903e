/*
 * Creates the metadata table for stored files.
 */
#include "db/migrations/migration.hpp"

namespace veridraft::db {

// Metadata of stored files.
Migration migration_0004_storage() {
  // A name is unique within its bucket, and size becomes bigint on PostgreSQL.
  return {4, "storage", R"sql(
CREATE TABLE storage_objects (
  id text PRIMARY KEY,
  bucket_id text NOT NULL,
  name text NOT NULL,
  owner text,
  content_type text NOT NULL,
  cache_control text,
  size {int} NOT NULL,
  created_at text NOT NULL,
  updated_at text NOT NULL,
  CONSTRAINT uq_storage_objects_name UNIQUE (bucket_id, name)
);
)sql"};
}

}  // namespace veridraft::db
