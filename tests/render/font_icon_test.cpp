// The game's face is found by name through the font configuration, and a system without it says
// which package to install; the icon the window and the installed desktop entry show.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/render/icon.h"
#include "platform/render/text.h"

TEST(Fonts, DejaVuSansIsFoundByName) {
  for (bool bold : {false, true}) {
    std::string warning, path = pf::Fonts::find(bold, warning);
    EXPECT_EQ(warning, "");
    EXPECT_EQ(std::filesystem::path(path).filename(), bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
  }
  EXPECT_TRUE(pf::Fonts::get(false).loaded());
}

TEST(Fonts, NoFontAtAllNamesThePackage) {
  // A font configuration with no font folders, in a child (the configuration is process-wide).
  std::string dir = (std::filesystem::temp_directory_path() / "font-test-XXXXXX").string();
  ASSERT_TRUE(mkdtemp(dir.data()));
  std::ofstream(dir + "/fonts.conf") << "<?xml version=\"1.0\"?><fontconfig><cachedir>" << dir
                                     << "</cachedir></fontconfig>\n";
  std::string fromChild = dir + "/out.txt";
  pid_t pid = fork();
  if (pid == 0) {
    setenv("FONTCONFIG_FILE", (dir + "/fonts.conf").c_str(), 1);
    std::string warning, path = pf::Fonts::find(false, warning);
    std::ofstream(fromChild) << "[" << path << "]" << warning;
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream in(fromChild);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  std::filesystem::remove_all(dir);
  EXPECT_EQ(text, "[]Text: no font found; the game's text needs DejaVu Sans (Debian package fonts-dejavu-core)");
}

TEST(GameIcon, ABlueSignWithAWhiteLetterAndClearCorners) {
  for (int size : {16, 64, 256}) {
    pf::Pixmap icon = pf::drawGameIcon(size);
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    EXPECT_EQ(icon.at(0, 0)[3], 0) << "corners are transparent at " << size;
    EXPECT_EQ(icon.at(size - 1, size - 1)[3], 0);
    // Blue face left of the letter; white in the letter's stem.
    const uint8_t* face = icon.at(size * 18 / 100, size / 2);
    EXPECT_GT(face[2], 150);
    EXPECT_LT(face[0], 80);
    EXPECT_EQ(face[3], 255);
    const uint8_t* stem = icon.at(size * 36 / 100, size / 2);
    EXPECT_GT(stem[0], 230) << size;
    EXPECT_GT(stem[2], 230) << size;
  }
}
