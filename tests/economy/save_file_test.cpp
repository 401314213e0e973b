// Saving and loading the file itself: atomic replace, the load result, moving a bad file aside.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "game/economy/VehicleSaveFile.h"
#include "save_test_util.h"

using namespace savetest;
namespace fs = std::filesystem;

namespace {

// Checks saving, loading and moving aside by their effect on a real directory: which names exist,
// which inode the path leads to, what bytes are there, and what status or message comes back.
// Known catalogues from the shared helpers are written into a temporary directory that is removed
// after the test. Listing that whole directory is how leftover temp files are noticed, so nothing
// else may be put there.
class SaveFileTest : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/save-file-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    path = dir + "/vehiclesInfo.dat";
  }
  void TearDown() override { fs::remove_all(dir); }
  // Sorted because directory iteration has no defined order and callers compare the whole list.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string dir, path;
};

TEST_F(SaveFileTest, SaveThenLoadGivesTheCatalogueBack) {
  VehicleInfoArray garage = peerCase("garage");
  std::string error;
  ASSERT_TRUE(VehicleSaveFile::save(path, garage, &error)) << error;
  EXPECT_EQ(readFile(path), VehicleSaveFile::encode(garage));
  EXPECT_EQ(files(), std::vector<std::string>{"vehiclesInfo.dat"});  // no temp file left behind

  VehicleSaveFile::LoadResult r = VehicleSaveFile::load(path);
  ASSERT_EQ(r.status, VehicleSaveFile::LoadStatus::Ok) << r.message;
  EXPECT_TRUE(sameCatalogue(garage, r.vehicles));
}

// The new file replaces the old one by rename: a reader holding the old file still sees it whole,
// and the old bytes are never truncated in place.
TEST_F(SaveFileTest, SaveReplacesTheFileInsteadOfRewritingIt) {
  ASSERT_TRUE(VehicleSaveFile::save(path, peerCase("garage")));
  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  // Opened before the second save and kept open, which also keeps the old inode in use. Its number
  // cannot be given to the new file, so the inode comparison below is reliable.
  std::ifstream oldReader(path, std::ios::binary);

  ASSERT_TRUE(VehicleSaveFile::save(path, peerCase("shared")));
  struct stat after;
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino);
  // Nothing is read from the old stream until after the replacement; an in-place rewrite would
  // show the new bytes here.
  std::vector<uint8_t> seenByOldReader{std::istreambuf_iterator<char>(oldReader),
                                       std::istreambuf_iterator<char>()};
  EXPECT_EQ(seenByOldReader, readFile(fixturePath("garage")));
  EXPECT_EQ(readFile(path), readFile(fixturePath("shared")));
}

TEST_F(SaveFileTest, FailedSaveLeavesNothingAndSaysWhy) {
  std::string error;
  EXPECT_FALSE(
      VehicleSaveFile::save(dir + "/no/such/folder/vehiclesInfo.dat", peerCase("garage"), &error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
  // A directory standing where the file should be: the temp file is written, the rename fails.
  fs::create_directory(path);
  EXPECT_FALSE(VehicleSaveFile::save(path, peerCase("garage"), &error));
  EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
  // Only the directory made by the test remains, so the temp file was removed after the failed
  // rename.
  EXPECT_EQ(files(), std::vector<std::string>{"vehiclesInfo.dat"});
}

TEST_F(SaveFileTest, LoadTellsMissingFromUnreadable) {
  EXPECT_EQ(VehicleSaveFile::load(path).status, VehicleSaveFile::LoadStatus::Missing);

  writeFile(path, {0x00, 0x01, 0x02});
  VehicleSaveFile::LoadResult r = VehicleSaveFile::load(path);
  EXPECT_EQ(r.status, VehicleSaveFile::LoadStatus::Error);
  // rfind with position 0 can match only at the start, so this checks that the message begins with
  // the path and an offset.
  EXPECT_EQ(r.message.rfind(path + ": offset ", 0), 0u) << r.message;
  EXPECT_TRUE(r.vehicles.empty());

  // A file of zero bytes exists, so it is an error and not Missing, which a caller could take for
  // a first run.
  writeFile(path, {});
  EXPECT_EQ(VehicleSaveFile::load(path).status, VehicleSaveFile::LoadStatus::Error);

  // The file has to go first, as a directory cannot be created over it.
  fs::remove(path);
  fs::create_directory(path);
  r = VehicleSaveFile::load(path);
  EXPECT_EQ(r.status, VehicleSaveFile::LoadStatus::Error);
  EXPECT_NE(r.message.find("not a regular file"), std::string::npos) << r.message;
}

TEST_F(SaveFileTest, MoveAsideKeepsEveryBadCopy) {
  writeFile(path, {1, 2, 3});
  EXPECT_EQ(VehicleSaveFile::moveAside(path), path + ".bad-1");
  writeFile(path, {4, 5});
  // The .bad-1 name is taken by now, so the number moves up and the first copy survives.
  EXPECT_EQ(VehicleSaveFile::moveAside(path), path + ".bad-2");
  EXPECT_EQ(files(),
            (std::vector<std::string>{"vehiclesInfo.dat.bad-1", "vehiclesInfo.dat.bad-2"}));
  EXPECT_EQ(readFile(path + ".bad-1"), (std::vector<uint8_t>{1, 2, 3}));

  std::string error;
  EXPECT_EQ(VehicleSaveFile::moveAside(path, &error), "");  // nothing there to move
  EXPECT_NE(error.find("cannot rename"), std::string::npos) << error;
}

}  // namespace
