/*
 * Builds the JSON entries that storage listings, info and delete answers return. object_json maps
 * one catalog row to the protocol's object shape under whatever name the caller wants shown, and
 * folder_json gives a folder entry whose fields other than the name are all null.
 */
#include "storage/object_json.hpp"

namespace veridraft::storage {

boost::json::object object_json(const ObjectInfo& object, std::string_view shown_name) {
  // An empty owner is sent as JSON null rather than "". last_accessed_at and metadata.lastModified
  // both repeat updated_at, and the size appears twice, as size and contentLength.
  return {{"name", shown_name},
          {"id", object.id},
          {"bucket_id", object.bucket},
          {"owner", object.owner.empty() ? boost::json::value(nullptr) : boost::json::value(object.owner)},
          {"updated_at", object.updated_at},
          {"created_at", object.created_at},
          {"last_accessed_at", object.updated_at},
          {"metadata",
           {{"size", object.size},
            {"mimetype", object.content_type},
            {"cacheControl", object.cache_control},
            {"lastModified", object.updated_at},
            {"contentLength", object.size},
            {"httpStatusCode", 200}}}};
}

boost::json::object folder_json(std::string_view name) {
  return {{"name", name},
          {"id", nullptr},
          {"updated_at", nullptr},
          {"created_at", nullptr},
          {"last_accessed_at", nullptr},
          {"metadata", nullptr}};
}

}  // namespace veridraft::storage
