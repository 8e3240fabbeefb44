// The remote asset loader against an asset system the test drives: what each load logs and calls
// back, the label cache file's form and its reuse across runs, refused names and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/Engine.h"
#include "game/duel/themes/AssetReferenceThemesObject.h"
#include "game/duel/themes/ThemeVariantObject.h"
#include "game/duel/themes/ThemesObject.h"
#include "game/framework/AddressablesManager.h"

using namespace tallowen;
using engine::LogCapture;
using platform::assets::Addressables;
using platform::assets::AssetPtr;
using platform::assets::AsyncOperationHandle;
using platform::assets::HandlePtr;

namespace {

// Hands out handles the test completes; counts what was asked.
class FakeProvider : public platform::assets::AssetProvider {
public:
    HandlePtr LoadAsset(const std::string& guid, const std::string& type) override {
        // Each request is kept as "guid:type" or "label:type", for example
        // "cat-guid:ThemesObject", so one list shows both what was asked and in which order.
        asked.push_back(guid + ":" + type);
        return Next();
    }
    // The per-asset callback is ignored, so results reach the manager only through the handle's
    // completion.
    HandlePtr LoadAssets(const std::string& label, const std::string& type,
                         std::function<void(AssetPtr)>) override {
        asked.push_back(label + ":" + type);
        return Next();
    }
    HandlePtr Next() {
        auto h = std::make_shared<AsyncOperationHandle>();
        // Completing before the handle is returned makes the load already finished when the
        // manager first looks at it. Otherwise the test finishes it later through handles, which
        // is indexed in the order of asking.
        if (doneAtOnce) h->Complete(doneAtOnceWith);
        handles.push_back(h);
        return h;
    }
    std::vector<std::string> asked;
    std::vector<HandlePtr> handles;
    bool doneAtOnce = false;
    std::vector<AssetPtr> doneAtOnceWith;
};

// Only the index and the variant name differ between records, so two calls with the same arguments
// give equal JSON but different pointers. Tests compare JSON after a read from the file and
// pointers after a download.
std::shared_ptr<ThemeVariantObject> Record(int index, const std::string& name) {
    auto r = std::make_shared<ThemeVariantObject>();
    r->variantIndex = index;
    r->themeName = "T";
    r->variantName = name;
    r->playerAColor = "0072b2";
    r->playerBColor = "e69f00";
    r->bgColor = "f2f2f2";
    return r;
}

// Serves both as the hash passed to the loader and as the cache file's name, so it must meet the
// 64 hexadecimal character rule or the load is refused.
const std::string kHash(64, 'a');

class AddressablesManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A file left behind by an interrupted run would answer the first load from disk, and the
        // provider would never be asked.
        std::filesystem::remove(CachePath());
        Addressables::SetProvider(provider);
        manager = GameObject::Create("Addressables")->AddComponent<AddressablesManager>();
        // The loads run as coroutines of this separate component, which lets a test stop a load by
        // deactivating its caller while the manager stays alive.
        caller = GameObject::Create("Caller")->AddComponent<Component>();
    }
    void TearDown() override {
        Addressables::SetProvider(nullptr);
        std::filesystem::remove(CachePath());
    }
    static std::filesystem::path CachePath(const std::string& hash = kHash) {
        // The hash alone names the file, and the label plays no part in it. Two labels started
        // with the same hash therefore share one path.
        return std::filesystem::path(Application::persistentDataPath()) / hash;
    }
    static std::string ReadCache() {
        std::ifstream in(CachePath(), std::ios::binary);
        // A missing file reads as an empty string, just like an empty one, so tests that expect no
        // file check for its existence instead.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void WriteCache(const std::string& text) {
        std::filesystem::create_directories(CachePath().parent_path());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a load can look for it.
        std::ofstream(CachePath(), std::ios::binary) << text;
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Step(1.0 / 60);
    }
    // The coroutine runs up to its first wait inside StartCoroutine. A label answered from memory
    // or from the file has therefore filled answers by the time this returns, with no frame
    // stepped.
    void StartLabel(const std::string& label = "theme_a", const std::string& hash = kHash) {
        caller->StartCoroutine(manager->LoadAssetByLabelAsync<ThemeVariantObject>(
            label, hash, [this](float f) { progress.push_back(f); },
            [this](AssetListPtr list) { answers.push_back(list); }, [this] { ++errors; }));
    }
    // A new run: the maps are gone with the old component, the files stay.
    void NewRun() {
        Object::Destroy(manager->gameObject());
        // The step lets the destruction finish before the next manager is made.
        Frames(1);
        manager = GameObject::Create("Addressables")->AddComponent<AddressablesManager>();
        answers.clear();
        progress.clear();
        // Only the list of requests is cleared. The handles and the error count carry on from the
        // run before, so handles[0] would still be the earlier run's handle.
        provider->asked.clear();
    }

    std::shared_ptr<FakeProvider> provider = std::make_shared<FakeProvider>();
    AddressablesManager* manager = nullptr;
    Component* caller = nullptr;
    std::vector<float> progress;
    std::vector<AssetListPtr> answers;
    int errors = 0;
};

TEST_F(AddressablesManagerTest, FirstLabelLoadReportsProgressWritesTheFileAndAnswers) {
    LogCapture log;
    StartLabel();
    ASSERT_EQ(provider->asked, std::vector<std::string>{"theme_a:ThemeVariantObject"});
    provider->handles[0]->SetProgress(50, 100);
    Frames(2);
    auto a = Record(1, "One"), b = Record(2, "Two"), c = Record(3, "Three");
    provider->handles[0]->Complete({a, b, c});
    Frames(2);

    EXPECT_EQ(progress.front(), 0.0f);
    // 50 of 100 arrives as 0.5 and is logged as 50%. Completion adds no final 1.0, so the halfway
    // value stays the last one reported.
    EXPECT_EQ(progress.back(), 0.5f);
    EXPECT_TRUE(log.Has("Addressables: Asset theme_a progress: 50%"));
    std::string joined = a->ToCompactJson() + "|" + b->ToCompactJson() + "|" + c->ToCompactJson();
    EXPECT_TRUE(log.Has("Addressables: Write data " + joined));
    EXPECT_EQ(ReadCache(), joined);
    // Three records need exactly two separators. A third bar would mean that a record's own JSON
    // contains one, and reading, which splits at every bar, would cut that record in two.
    EXPECT_EQ(std::count(joined.begin(), joined.end(), '|'), 2);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(*answers[0], (AssetList{a, b, c}));
    EXPECT_EQ(errors, 0);
}

TEST_F(AddressablesManagerTest, TheSameLabelAgainIsAnsweredInsideTheStartWithTheMapsList) {
    StartLabel();
    provider->handles[0]->Complete({Record(1, "One")});
    Frames(2);
    LogCapture log;
    StartLabel();  // answered before StartCoroutine returns
    ASSERT_EQ(answers.size(), 2u);
    // This compares pointers: the caller gets the very list the map holds, not a copy, so a change
    // made through one answer is seen by all holders.
    EXPECT_EQ(answers[1], manager->AddressableHandles_ObjectsList["theme_a"]);
    EXPECT_TRUE(log.Has("Addressables: Successfully returning previously loaded assets by label: theme_a"));
    StartLabel();
    EXPECT_EQ(answers[2], answers[1]);  // one list shared by every caller
    EXPECT_EQ(provider->asked.size(), 1u);
}

TEST_F(AddressablesManagerTest, TheNextRunReadsTheFileWithoutDownloading) {
    StartLabel();
    // Index 2 comes before index 1 on purpose: the list read back must follow the file's order and
    // not be sorted by index.
    provider->handles[0]->Complete({Record(2, "Two"), Record(1, "One")});
    Frames(2);
    NewRun();
    LogCapture log;
    StartLabel();
    EXPECT_TRUE(provider->asked.empty());
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_EQ(answers[0]->size(), 2u);
    auto first = std::dynamic_pointer_cast<ThemeVariantObject>((*answers[0])[0]);
    ASSERT_TRUE(first);
    // The record was rebuilt from text, so it is a new object and only its content can be
    // compared.
    EXPECT_EQ(first->ToCompactJson(), Record(2, "Two")->ToCompactJson());
    EXPECT_TRUE(log.Has("Addressables: Successfully returning previously stored assets by label: theme_a"));
}

TEST_F(AddressablesManagerTest, ReadingSplitsAtEveryBarKeepingEmptyPieces) {
    std::string one = Record(1, "One")->ToCompactJson();
    struct Case {
        std::string text;
        size_t pieces;
    };
    // The number of pieces is the number of bars plus one: two bars between two records give 3, an
    // empty file gives 1 and a lone bar gives 2.
    for (const Case& c : {Case{one, 1}, Case{one + "||" + one, 3}, Case{"", 1}, Case{"|", 2}}) {
        SCOPED_TRACE(c.text);
        WriteCache(c.text);
        // Without a new run the second case would be answered from the map filled by the first,
        // and its file would not be read.
        NewRun();
        StartLabel();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0]->size(), c.pieces);
        EXPECT_TRUE(provider->asked.empty());
    }
    // The empty piece is a fresh record.
    auto middle = std::dynamic_pointer_cast<ThemeVariantObject>((*answers[0])[1]);
    // After the loop, answers still belongs to the last case, "|", and index 1 is the empty piece
    // behind its bar.
    ASSERT_TRUE(middle);
    EXPECT_EQ(middle->ToCompactJson(), ThemeVariantObject().ToCompactJson());
}

TEST_F(AddressablesManagerTest, ALoadDoneAtOnceReportsNoProgress) {
    provider->doneAtOnce = true;
    provider->doneAtOnceWith = {Record(1, "One")};
    StartLabel();
    Frames(2);
    // Not even the opening 0 is reported here, whereas a load that has to wait starts with one.
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(AddressablesManagerTest, AFailedOrEmptyLoadCallsTheErrorAndWritesNothing) {
    LogCapture log;
    StartLabel();
    // A load that succeeds with no assets is treated as a failure, the same as one that fails
    // outright below.
    provider->handles[0]->Complete({});
    StartLabel("theme_b");
    provider->handles[1]->Fail("down");
    Frames(2);
    EXPECT_EQ(errors, 2);
    EXPECT_TRUE(answers.empty());
    // Both labels use the same hash, so this one path covers both loads.
    EXPECT_FALSE(std::filesystem::exists(CachePath()));
    EXPECT_TRUE(log.Has("Addressables: Failed to load assets by label: theme_a"));
    EXPECT_TRUE(manager->AddressableHandles_ObjectsList.empty());
}

// Each case breaks the rule in its own way: a relative path, one character short, one too long, a
// "g" among 64, nothing at all, and an absolute path. The last is 5 + 59 = 64 characters, so a
// length check alone would let it through.
TEST_F(AddressablesManagerTest, ACacheFileNameThatIsNotSixtyFourHexDigitsIsRefused) {
    for (std::string hash :
         {std::string("../../outside"), std::string(63, 'a'), std::string(65, 'a'),
          std::string(63, 'a') + "g", std::string(), std::string("/tmp/") + std::string(59, 'a')}) {
        SCOPED_TRACE(hash);
        errors = 0;
        LogCapture log;
        StartLabel("theme_a", hash);
        Frames(2);
        EXPECT_EQ(errors, 1);
        // The name is checked before anything is requested, so a refused name costs no download.
        EXPECT_TRUE(provider->asked.empty());
        EXPECT_TRUE(log.Contains("it must be 64 hexadecimal characters"));
    }
    // Upper-case digits are accepted as well.
    EXPECT_TRUE(AddressablesManager::IsCacheFileName(
        "93053D4F0F498CA012E38A9EC837B0B2C7B2E2B0E8AC04C11D8F706B6A3E52F1"));
}

TEST_F(AddressablesManagerTest, ADamagedFileIsReportedRemovedAndDownloadedAgain) {
    // The second piece is a valid record, yet one bad piece discards the whole file.
    WriteCache("not a record|" + Record(1, "One")->ToCompactJson());
    LogCapture log;
    StartLabel();
    EXPECT_TRUE(log.Contains("is damaged; removing it and downloading the label again"));
    ASSERT_EQ(provider->asked.size(), 1u);
    auto fresh = Record(1, "Fresh");
    provider->handles[0]->Complete({fresh});
    Frames(2);
    EXPECT_EQ(ReadCache(), fresh->ToCompactJson());
    ASSERT_EQ(answers.size(), 1u);
    // The answer holds the downloaded object itself, not one read back from the rewritten file.
    EXPECT_EQ((*answers[0])[0], fresh);
}

TEST_F(AddressablesManagerTest, ARoutineStoppedWithItsCallerStoresNothingAndCallsNothing) {
    StartLabel();
    // Deactivating the caller ends its coroutine, so the completion below finds nobody left to
    // write the file, fill the map or call back.
    caller->gameObject()->SetActive(false);
    provider->handles[0]->Complete({Record(1, "One")});
    Frames(2);
    EXPECT_TRUE(answers.empty());
    EXPECT_FALSE(std::filesystem::exists(CachePath()));
    EXPECT_TRUE(manager->AddressableHandles_ObjectsList.empty());
}

TEST_F(AddressablesManagerTest, LoadByReferenceKeepsTheAssetUnderTheCallersName) {
    AssetReferenceThemesObject ref("cat-guid");
    std::vector<std::shared_ptr<ThemesObject>> got;
    auto start = [&](const platform::assets::AssetReference* r) {
        // The progress and failure callbacks may be null, as here.
        caller->StartCoroutine(manager->LoadAssetReferenceAsync<ThemesObject>(
            "ThemesObject", r, nullptr, [&](std::shared_ptr<ThemesObject> t) { got.push_back(t); }, nullptr));
    };
    start(&ref);
    EXPECT_EQ(provider->asked, std::vector<std::string>{"cat-guid:ThemesObject"});
    auto catalogue = std::make_shared<ThemesObject>();
    provider->handles[0]->Complete({catalogue});
    Frames(2);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], catalogue);

    LogCapture log;
    start(&ref);  // in the same step, from memory
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], catalogue);
    EXPECT_TRUE(log.Has("Addressables: Successfully returning previously loaded asset: ThemesObject"));

    // The same name asked as another type: the kept object, which is not one, so none.
    std::vector<std::shared_ptr<ThemeVariantObject>> other;
    caller->StartCoroutine(manager->LoadAssetReferenceAsync<ThemeVariantObject>(
        "ThemesObject", &ref, nullptr, [&](std::shared_ptr<ThemeVariantObject> t) { other.push_back(t); },
        nullptr));
    ASSERT_EQ(other.size(), 1u);
    // The callback is still called, with a null pointer, so a caller must check what it receives.
    EXPECT_EQ(other[0], nullptr);
}

TEST_F(AddressablesManagerTest, AMissingReferenceIsLoggedAndEndsInTheFailurePath) {
    LogCapture log;
    int failed = 0;
    caller->StartCoroutine(manager->LoadAssetReferenceAsync<ThemesObject>("Nothing", nullptr, nullptr,
                                                                          nullptr, [&] { ++failed; }));
    EXPECT_TRUE(log.Has("Addressables: AssetReference is null."));
    Frames(1);
    // A null reference does not end the load at the start: a handle is still requested, and the
    // failure callback runs only once that handle fails.
    ASSERT_EQ(provider->handles.size(), 1u);
    provider->handles[0]->Fail("no asset");
    Frames(2);
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(log.Has("Addressables: Failed to load asset: Nothing"));
}

}  // namespace
