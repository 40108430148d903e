#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "api/api_error.hpp"
#include "storage/object_store.hpp"
#include "storage/removal_sweep.hpp"
#include "temp_database.hpp"

namespace veridraft::storage {
namespace {

namespace fs = std::filesystem;

struct Store {
  test::TempDatabase temp;
  ObjectStore objects{*temp.database, temp.folder / "storage", 1 << 20};
  fs::path bucket_folder() const { return temp.folder / "storage" / "drawings"; }

  ObjectInfo put(const std::string& name, std::string_view bytes, bool upsert) const {
    Upload upload;
    upload.bytes = bytes;
    upload.declared_type = "application/pdf";
    upload.upsert = upsert;
    return objects.put(kDrawingsBucket, name, upload);
  }
  std::string read(const std::string& name) const {
    const auto object = objects.find(kDrawingsBucket, name);
    if (!object) return "<none>";
    std::ifstream in{objects.file_of(*object), std::ios::binary};
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Every file of the bucket, so a test sees what is left behind.
  std::size_t files() const {
    std::size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(bucket_folder())) count += entry.is_regular_file();
    return count;
  }
  std::size_t queued() const {
    return static_cast<std::size_t>(db::to_integer(
        temp.database
            ->transaction([](db::Connection& c) { return c.exec("SELECT count(*) FROM storage_blob_removals"); }, false)
            .rows.at(0)
            .at(0)));
  }
};

const std::string kPdf1 = "%PDF-1.4\nfirst\n%%EOF\n";
const std::string kPdf2 = "%PDF-1.7\nsecond\n%%EOF\n";

TEST(DurableStorage, AnOverwriteSwitchesToNewBytesAndThenDropsTheOld) {
  Store store;
  const auto first = store.put("p/s__v1.pdf", kPdf1, false);
  const auto second = store.put("p/s__v1.pdf", kPdf2, true);
  EXPECT_NE(first.file_key(), second.file_key());
  EXPECT_EQ(first.id, second.id);
  EXPECT_EQ(store.read("p/s__v1.pdf"), kPdf2);
  EXPECT_EQ(store.files(), 1u);
  EXPECT_EQ(store.queued(), 0u);
}

TEST(DurableStorage, ARefusedWriteLeavesTheStoredBytesAndNoStrayFile) {
  Store store;
  store.put("p/s__v1.pdf", kPdf1, false);
  EXPECT_THROW(store.put("p/s__v1.pdf", kPdf2, false), api::ApiError);
  EXPECT_EQ(store.read("p/s__v1.pdf"), kPdf1);
  EXPECT_EQ(store.files(), 1u);
  EXPECT_EQ(store.queued(), 0u);
}

TEST(DurableStorage, AMoveAndItsRecordCommitTogetherOrNotAtAll) {
  Store store;
  store.put("quarantine/p/s__v1.pdf", kPdf1, false);
  // The record fails: nothing moved, the quarantined bytes still there, no stray link.
  EXPECT_THROW(store.objects.move(kDrawingsBucket, "quarantine/p/s__v1.pdf", "p/s__v1.pdf", "application/pdf",
                                  [](db::Connection&) { throw std::runtime_error("the record failed"); }),
               std::runtime_error);
  EXPECT_EQ(store.read("quarantine/p/s__v1.pdf"), kPdf1);
  EXPECT_EQ(store.read("p/s__v1.pdf"), "<none>");
  EXPECT_EQ(store.files(), 1u);
  // The record holds: moved, the quarantine gone.
  bool recorded = false;
  store.objects.move(kDrawingsBucket, "quarantine/p/s__v1.pdf", "p/s__v1.pdf", "application/pdf",
                     [&](db::Connection&) { recorded = true; });
  EXPECT_TRUE(recorded);
  EXPECT_EQ(store.read("p/s__v1.pdf"), kPdf1);
  EXPECT_EQ(store.read("quarantine/p/s__v1.pdf"), "<none>");
  EXPECT_EQ(store.files(), 1u);
}

TEST(DurableStorage, FilesOfWritesThatNeverCommittedAreSwept) {
  Store store;
  // What a crash between writing a file and its commit leaves: a file no row names, still queued.
  fs::create_directories(store.bucket_folder() / "p");
  std::ofstream{store.bucket_folder() / "p" / "s__v1.pdf~orphan"} << kPdf1;
  store.temp.database->transaction([](db::Connection& connection) {
    connection.exec(
        "INSERT INTO storage_blob_removals (bucket_id, blob, queued_at) VALUES ('drawings', 'p/s__v1.pdf~orphan', "
        "'2000-01-01T00:00:00.000000Z')");
  });
  store.put("p/kept.pdf", kPdf2, false);
  EXPECT_EQ(store.objects.remove_queued_files(std::chrono::hours(1), 100), 1u);
  EXPECT_EQ(store.files(), 1u);
  EXPECT_EQ(store.read("p/kept.pdf"), kPdf2);
}

TEST(DurableStorage, ObjectsStoredUnderTheirNameBeforeKeysExistReadAndReplaceAlike) {
  Store store;
  fs::create_directories(store.bucket_folder() / "p");
  std::ofstream{store.bucket_folder() / "p" / "old.pdf"} << kPdf1;
  store.temp.database->transaction([](db::Connection& connection) {
    connection.exec(
        "INSERT INTO storage_objects (id, bucket_id, name, content_type, size, created_at, updated_at) VALUES "
        "('o1', 'drawings', 'p/old.pdf', 'application/pdf', 20, 'now', 'now')");
  });
  EXPECT_EQ(store.read("p/old.pdf"), kPdf1);
  store.put("p/old.pdf", kPdf2, true);
  EXPECT_EQ(store.read("p/old.pdf"), kPdf2);
  EXPECT_FALSE(fs::exists(store.bucket_folder() / "p" / "old.pdf"));
  EXPECT_EQ(store.files(), 1u);
}

TEST(DurableStorage, AbandonedQuarantinedUploadsAreSwept) {
  Store store;
  store.put("quarantine/p/s__v1.pdf", kPdf1, false);
  store.put("p/kept.pdf", kPdf2, false);
  EXPECT_EQ(sweep_abandoned_quarantine(store.objects, std::chrono::hours(1), 100), 0u) << "still within its time";
  EXPECT_EQ(sweep_abandoned_quarantine(store.objects, std::chrono::seconds(-1), 100), 1u);
  EXPECT_EQ(store.read("quarantine/p/s__v1.pdf"), "<none>");
  EXPECT_EQ(store.read("p/kept.pdf"), kPdf2);
  EXPECT_EQ(store.files(), 1u);
}

}  // namespace
}  // namespace veridraft::storage
