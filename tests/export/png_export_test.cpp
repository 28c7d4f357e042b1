/*
 * Tests the PNG export. ExportPngImages takes view settings, a list of disk paths, an output
 * folder and an optional progress sink, and returns an ExportReport of written, skipped, failed
 * and renamed outputs and replaced links. Each test builds disks with D64Builder in a TempDir and
 * runs the export. It then reads the pictures back with libpng and compares them with
 * RenderedAlone, which loads and renders one disk in a fresh Application. Tests cover naming,
 * declined disks, failed writes, a storage limit, outputs that collide with input disks or links,
 * unchanged pictures, and every corpus disk in all eight view settings.
 */
#include "export/png_export.h"
#include "app/application.h"
#include "export/taken_disks.h"

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>

#include <filesystem>
#include <fstream>

#include "disk/disk_loader.h"
#include "render/listing_renderer.h"
#include "render/png_writer.h"
#include "support/cli_runner.h"
#include "support/d64_builder.h"
#include "support/file_size_limit.h"
#include "support/png_file.h"

using namespace velmarine::app;
using namespace velmarine::disk;
using namespace velmarine::exporting;
using namespace velmarine::render;

namespace velmarine {
namespace {

namespace fs = std::filesystem;

// Renders one disk on its own, as the view would show it.
Picture RenderedAlone(const std::string& disk, const ViewSettings& view) {
  // A fresh Application per call, so the reference picture depends only on this disk and view. Any
  // state the export keeps between disks must not change its output.
  Application app;
  app.View = view;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros need a void function. A failed load
  // still returns a bitmap, and the picture comparison then fails as well.
  EXPECT_EQ(app.LoadDiskAt(disk), LoadOutcome::Loaded) << disk;
  app.RenderListing();
  return app.ListingBitmap;
}

TEST(PngPathFor, JoinsDirectoryFileNameAndExtension) {
  // The ".png" goes after the whole file name, so the disk's own extension and its case stay.
  EXPECT_EQ(PngPathFor("/out", "/c64/game.d64"), "/out/game.d64.png");
  // A trailing slash on the folder is not doubled.
  EXPECT_EQ(PngPathFor("/out/", "/c64/game.d64"), "/out/game.d64.png");
  EXPECT_EQ(PngPathFor("out", "game.D64"), "out/game.D64.png");
  // The numbered form puts " (n)" between the disk's file name and ".png".
  EXPECT_EQ(NumberedPngPathFor("/out", "/c64/game.d64", 2), "/out/game.d64 (2).png");
}

TEST(ExportPngImages, WritesEachDiskAsRendered) {
  test::TempDir dir("png-export-basic");
  const std::string one = test::D64Builder().DiskName("ONE").Files(1).WriteTo(dir.File("one.d64"));
  const std::string many = test::D64Builder().DiskName("MANY").Files(30).WriteTo(dir.File("many.d64"));
  fs::create_directory(dir.File("out"));

  Application app;
  // Black/white with 2X gives a white background and a doubled width, which the size and
  // corner-pixel checks below rely on.
  app.View.UseBlackWhite();
  app.View.UseScale2x();
  test::TakenDisks taken;
  // taken.Progress() records each disk the export takes, so the test can see which disk the
  // listing ends on.
  const ExportReport result = ExportPngImages(app.View, {one, many}, dir.File("out"), taken.Progress());
  ASSERT_TRUE(result.Complete());
  ASSERT_EQ(result.WrittenFiles.size(), 2u);
  // WrittenFiles keeps the order of the input disks.
  EXPECT_EQ(result.WrittenFiles[0], dir.File("out/one.d64.png"));
  EXPECT_EQ(result.WrittenFiles[1], dir.File("out/many.d64.png"));

  const test::PngFile first = test::ReadPngFile(dir.File("out/one.d64.png"));
  ASSERT_TRUE(first.Error.empty()) << first.Error;
  EXPECT_EQ(first.Image.Width(), 456);  // one entry at 2X: 456 x 60, white background
  EXPECT_EQ(first.Image.Height(), 60);
  // The bottom-right corner, the last pixel of the picture, is still background.
  EXPECT_EQ(first.Image.Pixel(455, 59), (Rgb{255, 255, 255}));
  // Equality with a separate rendering shows each disk is drawn from scratch, with nothing carried
  // over from the one before.
  EXPECT_EQ(first.Image, RenderedAlone(one, app.View));
  EXPECT_EQ(test::ReadPngFile(dir.File("out/many.d64.png")).Image, RenderedAlone(many, app.View));

  // A window hears of the last disk with its listing.
  EXPECT_EQ(taken.LastListingPath, many);
}

// Glyph images lent by the caller with more colours than a palette holds:
// the pictures are still drawn with them, pixel for pixel.
TEST(ExportPngImages, DrawsWithLentGlyphsOfMoreColoursThanAPalette) {
  test::TempDir dir("png-export-many-colours");
  const std::string disk = test::D64Builder().DiskName("COLOURS").Files(12).WriteTo(dir.File("colours.d64"));
  fs::create_directory(dir.File("out"));
  // Every glyph pixel gets a colour from its glyph index (low byte, then high byte) and its
  // position in the 8x8 cell. The glyphs drawn then give far more distinct colours than a
  // 256-entry palette holds, so the writer must fall back to RGB.
  GlyphImages glyphs = LoadGlyphImages();
  for (int index = 0; index < GlyphImages::kCount; ++index)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        glyphs[index].SetPixel(x, y,
                               {static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(y * 8 + x),
                                static_cast<std::uint8_t>(index >> 8)});
  // Both scales are checked, so the glyphs must show up pixel for pixel at 1X and when doubled.
  for (const bool scale2x : {false, true}) {
    ViewSettings view;
    if (scale2x) view.UseScale2x();
    ExportProgress progress;
    // Lending the glyphs through progress makes the export draw with them, not with its own loaded
    // set.
    progress.Glyphs = &glyphs;
    const ExportReport result = ExportPngImages(view, {disk}, dir.File("out"), progress);
    ASSERT_TRUE(result.Complete());
    DiskLoader loader;
    DirectoryListing listing;
    ASSERT_EQ(loader.LoadDisk(disk, listing), LoadOutcome::Loaded);
    // The rendering gets its own copy, so the lent set stays as the export saw it for the next
    // pass of the loop.
    GlyphImages drawing = glyphs;
    Picture expected;
    ASSERT_TRUE(RenderListing(disk, listing, view, drawing, expected));
    const test::PngFile written = test::ReadPngFile(dir.File("out/colours.d64.png"));
    ASSERT_TRUE(written.Error.empty()) << written.Error;
    EXPECT_EQ(written.ColourType, 2) << "more than 256 colours: RGB";  // PNG_COLOR_TYPE_RGB
    EXPECT_EQ(written.Image, expected) << (scale2x ? "2X" : "1X");
  }
}

TEST(ExportPngImages, SkipsDeclinedDisksInsteadOfSavingThePreviousPicture) {
  test::TempDir dir("png-export-skip");
  const std::string good = test::D64Builder().DiskName("GOOD").Files(3).WriteTo(dir.File("good.d64"));
  // A 99999-byte file that the loader declines, so it ends up among the skipped disks.
  const std::string small = test::D64Builder().Size(99999).WriteTo(dir.File("small.d64"));
  // Never written, so loading fails for a missing file.
  const std::string missing = dir.File("missing.d64");

  Application app;
  test::TakenDisks taken;
  // The pictures go into the folder that holds the disks.
  const ExportReport result = ExportPngImages(app.View, {good, small, missing}, dir.path(), taken.Progress());
  EXPECT_FALSE(result.Complete());
  ASSERT_EQ(result.WrittenFiles.size(), 1u);
  ASSERT_EQ(result.SkippedDisks.size(), 2u);
  // Skipped disks keep the input order, with the declined file before the missing one.
  EXPECT_EQ(result.SkippedDisks[0].DiskPath, small);
  EXPECT_EQ(result.SkippedDisks[1].DiskPath, missing);
  EXPECT_FALSE(result.SkippedDisks[0].Reason.empty());
  // No picture under a skipped disk's name. A stale bitmap from the good disk would otherwise be
  // saved there.
  EXPECT_FALSE(fs::exists(dir.File("small.d64.png")));
  EXPECT_FALSE(fs::exists(dir.File("missing.d64.png")));
  // The current disk stays the one whose listing is held.
  EXPECT_EQ(taken.Paths, std::vector<std::string>{good});
}

TEST(ExportPngImages, ReportsFilesThatCannotBeWrittenAndGoesOn) {
  test::TempDir dir("png-export-fail");
  const std::string a = test::D64Builder().Files(1).WriteTo(dir.File("a.d64"));
  const std::string b = test::D64Builder().Files(2).WriteTo(dir.File("b.d64"));
  fs::create_directories(dir.File("out/a.d64.png"));  // a directory where the file should go

  Application app;
  // No progress argument, so the export must work without a sink.
  const ExportReport result = ExportPngImages(app.View, {a, b}, dir.File("out"));
  ASSERT_EQ(result.FailedOutputs.size(), 1u);
  // Each failure names the disks behind the output, its path and a reason.
  EXPECT_EQ(result.FailedOutputs[0].DiskPaths, std::vector<std::string>{a});
  EXPECT_EQ(result.FailedOutputs[0].OutputPath, dir.File("out/a.d64.png"));
  EXPECT_FALSE(result.FailedOutputs[0].Reason.empty());
  // The failure for a does not stop b from being written.
  ASSERT_EQ(result.WrittenFiles.size(), 1u);
  EXPECT_TRUE(fs::is_regular_file(dir.File("out/b.d64.png")));
}

TEST(ExportPngImages, ALaterDiskOfTheSameFileNameGetsANumberedName) {
  test::TempDir dir("png-export-same-name");
  for (const char* folder : {"x", "y", "z"}) fs::create_directories(dir.File(folder));
  // The same file name in three folders. The disks differ in file count, so a mix-up of pictures
  // shows.
  const std::string first = test::D64Builder().Files(1).WriteTo(dir.File("x/game.d64"));
  const std::string second = test::D64Builder().Files(5).WriteTo(dir.File("y/game.d64"));
  const std::string third = test::D64Builder().Files(9).WriteTo(dir.File("z/game.d64"));
  fs::create_directories(dir.File("out"));
  Application app;
  const ExportReport result = ExportPngImages(app.View, {first, second, third}, dir.File("out"));
  ASSERT_TRUE(result.Complete()) << result.Error;
  // The first disk keeps the plain name; later ones get (2) and (3) in input order.
  EXPECT_EQ(result.WrittenFiles,
            (std::vector<std::string>{dir.File("out/game.d64.png"), dir.File("out/game.d64 (2).png"),
                                      dir.File("out/game.d64 (3).png")}));
  // Only the numbered outputs count as renamed, so two entries, not three.
  ASSERT_EQ(result.RenamedOutputs.size(), 2u);
  EXPECT_EQ(result.RenamedOutputs[0].DiskPath, second);
  EXPECT_EQ(result.RenamedOutputs[0].OutputPath, dir.File("out/game.d64 (2).png"));
  EXPECT_EQ(result.RenamedOutputs[1].DiskPath, third);
  EXPECT_EQ(test::ReadPngFile(dir.File("out/game.d64.png")).Image, RenderedAlone(first, app.View));
  EXPECT_EQ(test::ReadPngFile(dir.File("out/game.d64 (2).png")).Image, RenderedAlone(second, app.View));
  EXPECT_EQ(test::ReadPngFile(dir.File("out/game.d64 (3).png")).Image, RenderedAlone(third, app.View));
}

TEST(ExportPngImages, StopsAtTheFirstFileTheStorageCannotTake) {
  test::TempDir dir("png-export-full");
  std::vector<std::string> disks;
  for (int i = 0; i < 5; ++i)
    disks.push_back(test::D64Builder().Files(i + 1).WriteTo(dir.File("d" + std::to_string(i) + ".d64")));
  fs::create_directories(dir.File("out"));
  // An earlier picture with known bytes. The checks below require it unchanged and the only entry
  // in out, so a failed write may leave neither a cut-off picture nor a stray file.
  std::ofstream(dir.File("out/d0.d64.png"), std::ios::binary) << "earlier picture";
  Application app;
  ExportReport result;
  test::TakenDisks taken;
  // The export runs under a 64-byte file size limit. Writing the first picture then fails with
  // EFBIG, which ends the export.
  test::WithFileSizeLimit(64, [&] { result = ExportPngImages(app.View, disks, dir.File("out"), taken.Progress()); });
  ASSERT_EQ(result.FailedOutputs.size(), 1u) << "one failure, not one per disk";
  EXPECT_EQ(result.FailedOutputs[0].DiskPaths, std::vector<std::string>{disks[0]});
  // Error is a fixed prefix followed by the system's text for EFBIG.
  EXPECT_EQ(result.Error, std::string("the export stopped: ") + std::strerror(EFBIG));
  EXPECT_TRUE(result.WrittenFiles.empty());
  // The export stops before taking the second disk.
  EXPECT_EQ(taken.Paths, std::vector<std::string>{disks[0]}) << "no further disk was taken";
  EXPECT_EQ(test::ReadFileBytes(dir.File("out/d0.d64.png")), "earlier picture");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.File("out")), fs::directory_iterator()), 1);
}

TEST(ExportPngImages, APictureNeverReplacesADiskOfTheExport) {
  test::TempDir dir("png-export-disk-name");
  fs::create_directories(dir.File("out"));
  // A disk file named like the picture of another disk, once directly and once through a link.
  const std::string named = test::D64Builder().Files(2).WriteTo(dir.File("out/a.d64.png"));
  const std::string linked = test::D64Builder().Files(3).WriteTo(dir.File("linked.d64"));
  // The picture path of b is a link to another input disk. The collision check must resolve links
  // to catch it.
  fs::create_symlink(linked, dir.File("out/b.d64.png"));
  const std::string a = test::D64Builder().Files(1).WriteTo(dir.File("a.d64"));
  const std::string b = test::D64Builder().Files(1).WriteTo(dir.File("b.d64"));
  const std::string namedBytes = test::ReadFileBytes(named);
  const std::string linkedBytes = test::ReadFileBytes(linked);
  Application app;
  // named and linked come first, so their own pictures (a.d64.png.png and linked.d64.png) are
  // written. Only a's and b's outputs collide.
  const ExportReport result = ExportPngImages(app.View, {named, linked, a, b}, dir.File("out"));
  ASSERT_EQ(result.FailedOutputs.size(), 2u);
  // The reason names the output path and why it was refused.
  EXPECT_EQ(result.FailedOutputs[0].Reason,
            "cannot write " + dir.File("out/a.d64.png") + ": it is one of the disks to export");
  EXPECT_EQ(result.FailedOutputs[1].OutputPath, dir.File("out/b.d64.png"));
  // Both disks keep their bytes, and the link stays a link and is not replaced.
  EXPECT_EQ(test::ReadFileBytes(named), namedBytes);
  EXPECT_EQ(test::ReadFileBytes(linked), linkedBytes);
  EXPECT_TRUE(fs::is_symlink(dir.File("out/b.d64.png")));
}

// The pictures' names are the export's, not the user's: a link planted in the
// folder under one of them is replaced by the picture and named in the
// report; the file it named stays as it was.
TEST(ExportPngImages, ALinkInTheFolderIsReplacedNeverFollowed) {
  test::TempDir dir("png-export-planted-link");
  fs::create_directories(dir.File("pv"));
  std::ofstream(dir.File("victim.txt"), std::ios::binary) << "the user's own file";
  // The relative target resolves from inside pv, to a user's file outside it.
  fs::create_symlink("../victim.txt", dir.File("pv/s.d64.png"));
  const std::string disk = test::D64Builder().Files(2).WriteTo(dir.File("s.d64"));
  Application app;
  const ExportReport result = ExportPngImages(app.View, {disk}, dir.File("pv"));
  ASSERT_TRUE(result.Complete()) << result.Error;
  EXPECT_EQ(test::ReadFileBytes(dir.File("victim.txt")), "the user's own file");
  EXPECT_FALSE(fs::is_symlink(dir.File("pv/s.d64.png")));
  EXPECT_TRUE(test::ReadPngFile(dir.File("pv/s.d64.png")).Error.empty());
  // The replaced link is named in the report.
  EXPECT_EQ(result.ReplacedLinks, std::vector<std::string>{dir.File("pv/s.d64.png")});
}

// An export over its earlier pictures leaves a picture that holds the same
// bytes as it is (the same file, not written again) and replaces the rest:
// one whose bytes differ, and a link even to a file of the same bytes.
TEST(ExportPngImages, APictureAlreadyThereByteForByteIsLeftAsItIs) {
  test::TempDir dir("png-export-again");
  fs::create_directories(dir.File("out"));
  std::vector<std::string> disks;
  for (const char* name : {"same", "changed", "linked"})
    disks.push_back(test::D64Builder().DiskName(name).Files(3).WriteTo(dir.File(std::string(name) + ".d64")));
  Application app;
  // The first export must succeed, or the setup below has no pictures to change.
  ASSERT_TRUE(ExportPngImages(app.View, disks, dir.File("out")).Complete());
  const std::string same = dir.File("out/same.d64.png");
  const std::string changed = dir.File("out/changed.d64.png");
  const std::string linked = dir.File("out/linked.d64.png");
  const std::string picture = test::ReadFileBytes(linked);
  // The linked picture becomes a link to a copy of itself, so only the link, not its bytes,
  // differs.
  std::ofstream(dir.File("copy.png"), std::ios::binary) << picture;
  fs::remove(linked);
  fs::create_symlink("../copy.png", linked);
  std::string edited = test::ReadFileBytes(changed);
  // Flipping one bit of the last byte makes changed differ from what the export writes.
  edited.back() ^= 1;
  std::ofstream(changed, std::ios::binary) << edited;
  struct stat before {};
  // Inode and write time are taken before the second run. Rewriting same, even with identical
  // bytes, would change the write time, and writing a replacement file would change the inode.
  ASSERT_EQ(::stat(same.c_str(), &before), 0);
  const fs::file_time_type sameTime = fs::last_write_time(same);

  const ExportReport again = ExportPngImages(app.View, disks, dir.File("out"));
  ASSERT_TRUE(again.Complete()) << again.Error;
  // The unchanged picture is still reported as written, in input order with the others.
  EXPECT_EQ(again.WrittenFiles, (std::vector<std::string>{same, changed, linked}));
  struct stat after {};
  ASSERT_EQ(::stat(same.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the unchanged picture was written again";
  EXPECT_EQ(fs::last_write_time(same), sameTime);
  for (std::size_t i = 0; i < disks.size(); ++i) {
    const std::string png = dir.File("out/" + fs::path(disks[i]).filename().string() + ".png");
    EXPECT_EQ(test::ReadPngFile(png).Image, RenderedAlone(disks[i], app.View)) << png;
  }
  EXPECT_FALSE(fs::is_symlink(linked));
  EXPECT_EQ(again.ReplacedLinks, std::vector<std::string>{linked});
  // Replacing the link leaves the file it pointed to untouched.
  EXPECT_EQ(test::ReadFileBytes(dir.File("copy.png")), picture);
}

TEST(ExportPngImages, NeedsAnExistingDirectory) {
  test::TempDir dir("png-export-no-dir");
  const std::string disk = test::D64Builder().WriteTo(dir.File("d.d64"));
  Application app;
  test::TakenDisks taken;
  // A missing folder, a regular file and an empty path each give an Error.
  EXPECT_FALSE(ExportPngImages(app.View, {disk}, dir.File("nowhere"), taken.Progress()).Error.empty());
  EXPECT_FALSE(ExportPngImages(app.View, {disk}, disk, taken.Progress()).Error.empty());  // a file, not a directory
  EXPECT_FALSE(ExportPngImages(app.View, {disk}, "", taken.Progress()).Error.empty());
  // No disk was taken in any of the three calls, so the folder is checked before any disk is
  // loaded.
  EXPECT_TRUE(taken.Paths.empty());
}

TEST(ExportPngImages, EveryCorpusDiskInEveryViewSetting) {
  const std::vector<std::string> disks = test::CorpusDisks();
  // Without corpus disks the test is skipped rather than passing on an empty list.
  if (disks.empty()) GTEST_SKIP() << "corpus not found in " VELMARINE_CORPUS_DIR;
  test::TempDir dir("png-export-corpus");
  // Bits 1, 2 and 4 pick lower case, black/white and 2X, so the eight values cover every
  // combination.
  for (int setting = 0; setting < 8; ++setting) {
    Application app;
    if (setting & 1) app.View.UseLowerCaseSet();
    if (setting & 2) app.View.UseBlackWhite();
    if (setting & 4) app.View.UseScale2x();
    // A fresh folder per setting, so no picture from an earlier setting is already in place.
    const std::string out = dir.File("s" + std::to_string(setting));
    fs::create_directory(out);
    const ExportReport result = ExportPngImages(app.View, disks, out);
    EXPECT_TRUE(result.Complete()) << "setting " << setting;
    EXPECT_EQ(result.WrittenFiles.size(), disks.size());
    // Spot-check one file per setting against a fresh rendering.
    const std::string& disk = disks[static_cast<std::size_t>(setting) % disks.size()];
    const test::PngFile png = test::ReadPngFile(PngPathFor(out, disk));
    ASSERT_TRUE(png.Error.empty()) << png.Error;
    EXPECT_EQ(png.Image, RenderedAlone(disk, app.View)) << disk;
    // Every listing is 228 pixels wide at 1X and doubles to 456 at 2X.
    EXPECT_EQ(png.Image.Width(), (setting & 4) ? 456 : 228);
  }
}

// The view settings by name: character set, colours and scale.
struct ViewCase {
  // Serves as the test-name suffix and as part of the temp folder name.
  const char* name;
  bool lowerCase;
  bool blackWhite;
  bool scale2x;
};

// Runs one instance per ViewCase listed below.
class PngPixelsTest : public ::testing::TestWithParam<ViewCase> {};

// Every sample disk's picture, as the export writes it (a palette picture)
// and as a 24-bit RGB file, read back with libpng: every pixel as the
// listing rendered in memory.
TEST_P(PngPixelsTest, EveryCorpusPictureHoldsTheRenderedPixels) {
  const std::vector<std::string> disks = test::CorpusDisks();
  if (disks.empty()) GTEST_SKIP() << "corpus not found in " VELMARINE_CORPUS_DIR;
  const ViewCase& view = GetParam();
  Application app;
  if (view.lowerCase) app.View.UseLowerCaseSet();
  if (view.blackWhite) app.View.UseBlackWhite();
  if (view.scale2x) app.View.UseScale2x();
  test::TempDir dir(std::string("png-pixels-") + view.name);
  const std::string out = dir.File("out");
  fs::create_directory(out);
  const ExportReport result = ExportPngImages(app.View, disks, out);
  ASSERT_TRUE(result.Complete());
  ASSERT_EQ(result.WrittenFiles.size(), disks.size());
  for (const std::string& disk : disks) {
    const Picture rendered = RenderedAlone(disk, app.View);
    ASSERT_FALSE(rendered.Empty()) << disk;
    const test::PngFile written = test::ReadPngFile(PngPathFor(out, disk));
    ASSERT_TRUE(written.Error.empty()) << disk << ": " << written.Error;
    // With the normal glyphs the export writes a palette picture, unlike the many-colours test.
    EXPECT_EQ(written.ColourType, 3) << disk << ": a palette picture";  // PNG_COLOR_TYPE_PALETTE
    EXPECT_TRUE(written.Image == rendered) << disk << ": the exported pixels differ from the rendering";

    // One RGB file is overwritten for each disk.
    const std::string rgbPath = dir.File("rgb.png");
    // The same rendering is written again as 24-bit RGB, so both encodings are checked against one
    // reference.
    ASSERT_TRUE(SavePng(rendered, rgbPath, PngLayout::Rgb));
    const test::PngFile rgb = test::ReadPngFile(rgbPath);
    ASSERT_TRUE(rgb.Error.empty()) << disk << ": " << rgb.Error;
    EXPECT_EQ(rgb.ColourType, 2) << disk;  // PNG_COLOR_TYPE_RGB
    EXPECT_TRUE(rgb.Image == rendered) << disk << ": the RGB file's pixels differ from the rendering";
  }
}

// The lambda turns each case's name into the test-name suffix. The names are unique and use only
// letters, digits and underscores, which gtest requires.
INSTANTIATE_TEST_SUITE_P(
    ViewSettings, PngPixelsTest,
    ::testing::Values(ViewCase{"Upper_C64_1X", false, false, false}, ViewCase{"Upper_C64_2X", false, false, true},
                      ViewCase{"Upper_BW_1X", false, true, false}, ViewCase{"Upper_BW_2X", false, true, true},
                      ViewCase{"Lower_C64_1X", true, false, false}, ViewCase{"Lower_C64_2X", true, false, true},
                      ViewCase{"Lower_BW_1X", true, true, false}, ViewCase{"Lower_BW_2X", true, true, true}),
    [](const ::testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmarine
