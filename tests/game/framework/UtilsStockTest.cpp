// Utils' general toolbox: short ids, fetches against a loopback server, picture resizing, directory
// copies, the time text, the clipboard, installed apps and SHA-256.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "engine/Engine.h"
#include "engine/ImageCodec.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "engine/ui/Clipboard.h"
#include "game/framework/Utils.h"
#include "platform/PackageManager.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestFolder.h"

namespace tallowen {
namespace {

namespace fs = std::filesystem;

TEST(UtilsShortId, KnownIdentifiersEncodeInTheSixteenByteOrder) {
    // The first three fields are numbers and go in low byte first: 0x00112233 becomes 33 22 11 00,
    // and 33 22 11 encodes as "MyIR". The last eight bytes go in as they stand.
    Guid known{0x00112233, 0x4455, 0x6677, {0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff}};
    // The bytes fb fb fb encode as "-_v7", so this value covers both characters in which the
    // URL-safe alphabet differs from plain Base64.
    Guid high = Guid::FromBytes(
        {0xfb, 0xfb, 0xfb, 0xfb, 0xfb, 0xfb, 0xfb, 0xfb, 0xfb, 0xfb, 0xfb, 0xfb, 0xfb, 0xfb, 0xfb, 0xfb});
    struct Case {
        Guid guid;
        std::string text;
    };
    // Sixteen bytes are 128 bits, which take 22 characters of 6 bits once the padding is left off.
    for (const Case& c : {Case{Guid{}, std::string(22, 'A')}, Case{known, "MyIRAFVEd2aImaq7zN3u_w"},
                          Case{high, "-_v7-_v7-_v7-_v7-_v7-w"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Utils::ToShortString(c.guid), c.text);
        EXPECT_EQ(Utils::FromShortString(c.text), c.guid);
    }
    // The long form prints the fields as numbers, so it starts with 00112233 where the short form
    // starts from byte 33.
    EXPECT_EQ(known.ToString(), "00112233-4455-6677-8899-aabbccddeeff");
}

TEST(UtilsShortId, FreshIdsAreDistinctVersionFourAndRoundTrip) {
    std::string a = Utils::GetShortUniqueId(), b = Utils::GetShortUniqueId();
    EXPECT_EQ(a.size(), 22u);
    EXPECT_NE(a, b);
    Guid g = Utils::FromShortString(a);
    // The version number sits in the top four bits of the third field.
    EXPECT_EQ(g.c >> 12, 4);
    EXPECT_EQ(Utils::ToShortString(g), a);
}

TEST(UtilsShortId, TextsNotInTheShortFormFailWithAFormatError) {
    // Covers an empty text, one character too few, one too many, characters outside the alphabet,
    // and padding, which the short form does not carry.
    for (const std::string& bad : {std::string(), std::string(21, 'A'), std::string(23, 'A'),
                                   std::string(22, '!'), std::string("AAAAAAAAAAAAAAAAAAAA==")}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Utils::FromShortString(bad), FormatException);
    }
}

TEST(UtilsText, TimeStringDropsWholeDays) {
    const std::map<int, std::string> cases = {{0, "00h:00m:00s"},
                                              {59, "00h:00m:59s"},
                                              {3599, "00h:59m:59s"},
                                              {86400, "00h:00m:00s"},
                                              {90061, "01h:01m:01s"}};
    // 90061 seconds are 86400 + 3661: the whole day is dropped and 3661 gives 01h:01m:01s. In the
    // same way exactly one day reads as zero.
    for (const auto& [seconds, text] : cases) EXPECT_EQ(Utils::GetTimeString(seconds), text) << seconds;
}

TEST(UtilsText, HashStringIsUppercaseSha256OfTheUtf8Bytes) {
    EXPECT_EQ(Utils::GetHashString(""), "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855");
    EXPECT_EQ(Utils::GetHashString("abc"),
              "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    EXPECT_EQ(Utils::GetHash("abc")[0], 0xBA);
    // The digest is 32 bytes whatever the input, so the text has 64 hex digits for a non-ASCII
    // letter as well.
    EXPECT_EQ(Utils::GetHashString("é").size(), 64u);
}

TEST(UtilsText, CopyTextGoesToTheClipboard) {
    Utils::CopyText("ABC123");
    EXPECT_EQ(Clipboard::GetText(), "ABC123");
}

TEST(UtilsApps, InstalledAppTestLooksForTheExactPackageName) {
    // com.facebook.katana.lite begins with the name looked for, so a prefix or substring match
    // would wrongly report the app.
    platform::PackageManager::SetInstalledPackages({"org.example.notes", "com.facebook.katana.lite"});
    EXPECT_FALSE(Utils::CheckIfFacebookAppIsPresent());
    EXPECT_TRUE(Utils::checkPackageAppIsPresent("org.example.notes"));
    platform::PackageManager::SetInstalledPackages({"com.facebook.katana"});
    EXPECT_TRUE(Utils::CheckIfFacebookAppIsPresent());
    // The list is set through a static call and would outlast this test, so it is emptied again.
    platform::PackageManager::SetInstalledPackages({});
}

// The macro generates the JSON conversions from the fields it names; a field added to the struct
// but not to that list would be missing from the JSON form.
struct Record {
    std::string name;
    std::vector<int> scores;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE(Record, name, scores)
};

TEST(UtilsDeepCopy, CopyIsIndependentOfTheOriginal) {
    std::vector<Record> original{{"a", {1, 2}}, {"b", {}}};
    auto copy = Utils::DeepCopy(original);
    // Changes the original after the copy; shared storage would show {1, 2, 3} in the copy.
    original[0].scores.push_back(3);
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[0].scores, (std::vector<int>{1, 2}));
    EXPECT_EQ(copy[1].name, "b");
}

// Gives each test a folder of its own holding a nested from tree and an empty to, and removes the
// whole of it afterwards.
class UtilsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        root = tallowen::test::FreshTestFolder("tallowen-utils-");
        fs::create_directories(root / "from" / "sub" / "deeper");
        fs::create_directories(root / "to");
    }
    void TearDown() override { fs::remove_all(root); }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next call looks at it.
    void Write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
    std::string Read(const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path root;
};

// A file is skipped when its name has lowercase "source" anywhere, at the end as in
// readme-source.txt or at the start as in sourcemap.js, and this holds in subfolders too. Files
// already in the target are overwritten.
TEST_F(UtilsFiles, CopyRecursesAndSkipsFilesNamedWithSource) {
    Write(root / "from" / "readme.txt", "new");
    Write(root / "from" / "readme-source.txt", "skip");
    Write(root / "from" / "Source.txt", "kept: the rule is case-sensitive");
    Write(root / "from" / "sub" / "deeper" / "a.bin", "deep");
    Write(root / "from" / "sub" / "sourcemap.js", "skip");
    Write(root / "to" / "readme.txt", "old");
    fs::create_directories(root / "to" / "sub");  // reused

    Utils::CopyFilesRecursively(root / "from", root / "to");

    EXPECT_EQ(Read(root / "to" / "readme.txt"), "new");
    EXPECT_FALSE(fs::exists(root / "to" / "readme-source.txt"));
    EXPECT_TRUE(fs::exists(root / "to" / "Source.txt"));
    EXPECT_EQ(Read(root / "to" / "sub" / "deeper" / "a.bin"), "deep");
    EXPECT_FALSE(fs::exists(root / "to" / "sub" / "sourcemap.js"));
}

TEST_F(UtilsFiles, CopyFromAMissingDirectoryThrows) {
    // The target exists, so the exception can only come from the missing source.
    EXPECT_THROW(Utils::CopyFilesRecursively(root / "nothing", root / "to"), fs::filesystem_error);
}

TEST_F(UtilsFiles, DeleteContentKeepsOrRemovesTheDirectoryItself) {
    Write(root / "from" / "x.txt", "x");
    Write(root / "from" / "sub" / "y.txt", "y");
    // The flag says whether the directory goes too. The second call also shows that an already
    // empty directory is accepted.
    Utils::DeleteDirectoryContent((root / "from").string(), false);
    EXPECT_TRUE(fs::exists(root / "from"));
    EXPECT_TRUE(fs::is_empty(root / "from"));
    Utils::DeleteDirectoryContent((root / "from").string(), true);
    EXPECT_FALSE(fs::exists(root / "from"));
}

// Pictures are built and read with rows counted from the bottom, as the toolbox counts them.
TexturePtr Picture(int w, int h, const std::function<Color(int x, int y)>& at) {
    auto t = std::make_shared<Texture2D>(w, h);
    // SetPixel counts rows from the top, so the row is flipped: with h = 4, y = 0 lands in row 3.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t->SetPixel(x, h - 1 - y, at(x, y));
    return t;
}
// Undoes the flip made in Picture, so that tests can write and read with the same y.
Color Bottom(const Texture2D& t, int x, int y) {
    return t.GetPixel(x, t.height() - 1 - y);
}
const Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1};

// An empty component, there to own the coroutines: they are started on it, and destroying its
// object stops them.
class Caller : public Component {};

class UtilsPictures : public ::testing::Test {
protected:
    void SetUp() override { caller = GameObject::Create("Caller")->AddComponent<Caller>(); }
    // Frames until `done`, giving worker threads real time too; bounded.
    bool RunUntil(const std::function<bool()>& done) {
        // At most 500 rounds with a 4 ms sleep, so about two seconds or a little more. Frames
        // alone could run out before a worker thread has finished. The condition is asked once
        // more at the end, so false means that the time ran out.
        for (int i = 0; i < 500 && !done(); ++i) {
            run.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        return done();
    }
    HeadlessRunner run;
    Caller* caller = nullptr;
};

TEST_F(UtilsPictures, CropKeepsTheBottomLeftBlockOfTheRequiredShape) {
    // Wide: the right quarter goes. Tall: the top quarter goes.
    struct Case {
        int w, h;
        std::function<Color(int, int)> at;
    };
    // For a square target, 400x300 keeps the left 300 columns and 300x400 the lower 300 rows. The
    // part to be cut off is blue, so any blue in the result means that the wrong block was kept.
    for (const Case& c : {Case{400, 300, [](int x, int) { return x < 300 ? kRed : kBlue; }},
                          Case{300, 400, [](int, int y) { return y < 300 ? kRed : kBlue; }}}) {
        TexturePtr out;
        // Only the size of the rectangle counts. If its origin 7, 9 moved the block, the last
        // column of the wide picture would be read at 7 + 99 * 3 = 304, which is blue.
        caller->StartCoroutine(
            Utils::ResizeWithCrop(Picture(c.w, c.h, c.at), {7, 9, 100, 100}, [&](TexturePtr t) { out = t; }));
        EXPECT_EQ(out, nullptr);  // one frame later
        run.Frame();
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->width(), 100);
        EXPECT_EQ(out->height(), 100);
        EXPECT_TRUE(out->mipChain);
        for (auto [x, y] : {std::pair{0, 0}, {99, 99}, {99, 0}, {0, 99}, {50, 50}})
            EXPECT_EQ(Bottom(*out, x, y), kRed) << c.w << "x" << c.h << " at " << x << "," << y;
    }
}

TEST_F(UtilsPictures, ResizeWithoutCroppingSamplesAtPixelCorners) {
    auto source = Picture(2, 1, [](int x, int) { return x == 0 ? Color::Black() : Color::White(); });
    TexturePtr out;
    // On a source 2 pixels wide, u falls at position 2u - 0.5 between pixel centres: -0.5 (held at
    // 0), 0, 0.5 and 1. That gives black, black, an even mix and white.
    caller->StartCoroutine(Utils::ResizeWithoutCropping(source, 4, 1, [&](TexturePtr t) { out = t; }));
    run.Frame();
    ASSERT_NE(out, nullptr);
    // u = 0, 0.25, 0.5, 0.75: the last pixel is the white one's centre, not past it.
    const float expected[] = {0, 0, 0.5f, 1};
    for (int x = 0; x < 4; ++x) EXPECT_NEAR(Bottom(*out, x, 0).r, expected[x], 0.01f) << x;
}

TEST_F(UtilsPictures, ResizeTextureChangesThePictureInPlace) {
    auto t = Picture(4, 4, [](int, int y) { return y < 2 ? kRed : kBlue; });
    // Point filtering mixes no colours, so they can be compared exactly: doubling the height turns
    // two red rows into four, and rows 4 to 7 are blue.
    Utils::ResizeTexture(*t, 2, 8, true, FilterMode::Point);
    EXPECT_EQ(t->width(), 2);
    EXPECT_EQ(t->height(), 8);
    EXPECT_EQ(t->filterMode, FilterMode::Point);
    EXPECT_EQ(Bottom(*t, 0, 0), kRed);
    EXPECT_EQ(Bottom(*t, 1, 7), kBlue);
}

// Adds a local server to the picture fixture, so fetches run over real HTTP without leaving the
// machine.
class UtilsFetch : public UtilsPictures {
protected:
    testsupport::LoopbackHttpServer server;
};

TEST_F(UtilsFetch, JsonArrivesAsText) {
    server.Set("/config", {200, "Content-Type: application/json\r\n", R"({"a":1})"});
    std::string got;
    // A separate flag, since an empty text alone could not tell a missing callback from an empty
    // answer.
    bool called = false;
    caller->StartCoroutine(Utils::GetJsonFromWeb(server.Url("/config"), [&](const std::string& s) {
        got = s;
        called = true;
    }));
    ASSERT_TRUE(RunUntil([&] { return called; }));
    EXPECT_EQ(got, R"({"a":1})");
}

TEST_F(UtilsFetch, FailuresLogTheirKindAndSkipTheCallback) {
    // The status is 200 but the body does not match its declared encoding, so the request fails
    // only when the data is unpacked.
    server.Set("/broken", {200, "Content-Encoding: gzip\r\n", "this is not gzip at all"});
    struct Case {
        std::string url, line;
    };
    // One case per stage of failure: no connection, an error status for a path that was never set,
    // and a body that cannot be decoded.
    for (const Case& c : {Case{testsupport::LoopbackHttpServer::ClosedPortUrl(), "Connection Error: "},
                          Case{server.Url("/missing"), "Protocol Error: HTTP/1.1 404"},
                          Case{server.Url("/broken"), "Data Processing Error: "}}) {
        SCOPED_TRACE(c.url);
        LogCapture log;
        bool called = false;
        RoutineHandle h =
            caller->StartCoroutine(Utils::GetJsonFromWeb(c.url, [&](const std::string&) { called = true; }));
        // Waits for the routine to end, not for the callback, which must not run here; waiting on
        // the flag would use up the whole time limit.
        ASSERT_TRUE(RunUntil([&] { return !h.running(); }));
        EXPECT_FALSE(called);
        EXPECT_EQ(log.CountContaining(c.line), 1) << ::testing::PrintToString(log.Texts());
    }
}

TEST_F(UtilsFetch, PicturesDecodeAndNonPicturesAreDataErrors) {
    // One colour throughout, so the checks do not depend on which way up the rows are encoded.
    auto png = ImageCodec::EncodePng(*Picture(3, 2, [](int, int) { return kBlue; }), true);
    server.Set("/pic.png", {200, "", std::string(png.begin(), png.end())});
    // Answered with 200, so the failure has to come from decoding the picture and not from the
    // request.
    server.Set("/page", {200, "", "<html>not a picture</html>"});
    TexturePtr got;
    caller->StartCoroutine(
        Utils::GetTexture2DFromWeb(server.Url("/pic.png"), [&](TexturePtr t) { got = t; }));
    ASSERT_TRUE(RunUntil([&] { return got != nullptr; }));
    EXPECT_EQ(got->width(), 3);
    EXPECT_EQ(got->GetPixel(2, 1), kBlue);

    LogCapture log;
    bool called = false;
    RoutineHandle h = caller->StartCoroutine(
        Utils::GetTexture2DFromWeb(server.Url("/page"), [&](TexturePtr) { called = true; }));
    ASSERT_TRUE(RunUntil([&] { return !h.running(); }));
    EXPECT_FALSE(called);
    EXPECT_EQ(log.CountContaining("Data Processing Error: "), 1);
}

TEST_F(UtilsFetch, LocalFilesGiveTheirPictureOrNothing) {
    auto dir = fs::path(Application::temporaryCachePath());
    fs::create_directories(dir);
    auto png = ImageCodec::EncodePng(*Picture(2, 2, [](int, int) { return kRed; }), false);
    // Binary mode keeps line-end bytes in the PNG unchanged, and the temporary stream is closed
    // before the file is fetched.
    std::ofstream(dir / "local.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Unlike the web fetches, a local file that is absent still calls back, with a null picture;
    // hence the flag next to the pointer.
    for (auto [name, expectPicture] : {std::pair{"local.png", true}, {"absent.png", false}}) {
        bool called = false;
        TexturePtr got;
        std::string url = "file://" + (dir / name).string();
        caller->StartCoroutine(Utils::GetTexture2DFromLocalFile(url, [&](TexturePtr t) {
            called = true;
            got = t;
        }));
        ASSERT_TRUE(RunUntil([&] { return called; })) << name;
        EXPECT_EQ(got != nullptr, expectPicture) << name;
    }
    fs::remove(dir / "local.png");
}

TEST_F(UtilsFetch, AStoppedRoutineReleasesItsRequestAndNeverCallsBack) {
    server.Set("/slow", {200, "", "late", 300});
    bool called = false;
    caller->StartCoroutine(
        Utils::GetJsonFromWeb(server.Url("/slow"), [&](const std::string&) { called = true; }));
    // Destroying the object is what stops the routine. The callback holds a reference to the local
    // flag, so a call after the test has ended would write to a dead variable.
    Object::Destroy(caller->gameObject());
    run.Frame();
    // The wait gives the slow answer time to come in and the two frames give a callback its chance
    // to run; without them the flag would be false in any case.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    run.Frames(2);
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace tallowen
