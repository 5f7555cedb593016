/*
 * Exercises pf::FileManager, the path helpers beside it, pf::Sandbox and pf::PrivateFiles against
 * real folders made by pftest::TempDir. The tests cover path-component and archive-entry checks,
 * private permission bits whatever the umask, whole-file writes that leave no temporary files,
 * queued background writes with their callbacks, size-limited reads, folder copy, move and remove,
 * file dates, and where sandbox folders live. Several tests plant links, open folders or other
 * users' folders where something is about to be made, then check that nothing is written through
 * them. The sandbox tests change the home path and the environment and reset both before
 * returning.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pf/foundation/FileManager.h"
#include "pf/foundation/PrivateFiles.h"
#include "pf/foundation/Sandbox.h"
#include "support/base/TempDir.h"

using pf::Data;
using pf::FileManager;

namespace {

// Returns the permission bits of path, following links, including setuid, setgid and sticky; it
// returns 0 when stat fails, a value no expected mode here equals.
unsigned modeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0;
}

}  // namespace

TEST(FileManager, SafePathComponents) {
    const struct {
        std::string name;
        bool safe;
    } cases[] = {
        {"avatar.png", true},
        {"..hidden", true},
        {"用户 12.json", true},
        {std::string(255, 'a'), true},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {"/etc", false},
        {"a\\b", false},
        {"..\\..", false},
        {std::string("a\0b", 3), false},
        {std::string(256, 'a'), false},
    };
    // The boolean check and the optional form must agree on every case. 255 bytes passes and 256
    // fails; an embedded NUL, either slash, empty, . and .. are refused, while names that merely
    // start with dots pass.
    for (const auto& c : cases) {
        EXPECT_EQ(pf::isSafePathComponent(c.name), c.safe) << c.name;
        EXPECT_EQ(pf::safePathComponent(c.name).has_value(), c.safe) << c.name;
    }
    // A safe name comes back unchanged inside the optional.
    EXPECT_EQ(pf::safePathComponent("12345"), "12345");
}

TEST(FileManager, JoinPathIgnoresTrailingSeparator) {
    const struct {
        const char* a;
        const char* b;
        const char* joined;
    } cases[] = {
        {"/home/tmp", "file", "/home/tmp/file"},
        {"/home/tmp/", "file", "/home/tmp/file"},
        {"/home/tmp//", "/file", "/home/tmp/file"},
        {"/", "file", "/file"},
        {"rel", "a/b", "rel/a/b"},
        {"", "file", "file"},
        {"/home/tmp/", "", "/home/tmp"},
    };
    // Repeated trailing separators on the left and a leading one on the right collapse to a single
    // separator; an empty side yields the other side with nothing added.
    for (const auto& c : cases) EXPECT_EQ(pf::joinPath(c.a, c.b), c.joined) << c.a << " + " << c.b;
}

TEST(FileManager, ArchiveEntriesMustStayInside) {
    pftest::TempDir dir;
    const struct {
        const char* entry;
        bool inside;
    } cases[] = {
        {"index.html", true},   {"js/app.js", true}, {"a/../b.txt", true}, {"./a/./b", true},
        {"a\\b.txt", true},     {"", false},         {"../evil", false},   {"a/../../evil", false},
        {"/etc/passwd", false}, {"\\evil", false},   {"..\\evil", false},  {"a/b/../../../evil", false},
    };
    // Each entry is also checked against a base that does not exist yet, so the check must hold
    // without the folder on disk; a .. that stays within the tree is allowed.
    for (const auto& c : cases) {
        EXPECT_EQ(pf::pathStaysInside(dir.path(), c.entry), c.inside) << c.entry;
        EXPECT_EQ(pf::pathStaysInside(dir.path() + "/not-yet-made", c.entry), c.inside) << c.entry;
    }
    EXPECT_FALSE(pf::pathStaysInside(dir.path(), std::string("a\0b", 3)));

    // A link planted inside the folder must not carry later entries out of it.
    pftest::TempDir outside;
    ASSERT_EQ(::symlink(outside.path().c_str(), dir.file("link").c_str()), 0);
    // This relative link to sub dangles until the next line makes sub.
    ASSERT_EQ(::symlink("sub", dir.file("innerlink").c_str()), 0);
    FileManager::createDirectory(dir.file("sub"));
    // The link to the outside folder is refused both as the entry itself and as the prefix of a
    // deeper entry, while the relative inner link is accepted.
    EXPECT_FALSE(pf::pathStaysInside(dir.path(), "link/evil"));
    EXPECT_FALSE(pf::pathStaysInside(dir.path(), "link"));
    EXPECT_TRUE(pf::pathStaysInside(dir.path(), "innerlink/file"));
}

TEST(FileManager, FoldersAndFilesAreMadePrivateWhateverTheUmask) {
    pftest::TempDir dir;
    // Under umask 022, plain creation would give 0755 folders and 0644 files, so the expected 0700
    // and 0600 show that the modes are set whatever the mask.
    const mode_t old = ::umask(022);
    ASSERT_TRUE(FileManager::createDirectory(dir.file("a/b/c")));
    ASSERT_TRUE(FileManager::createDirectory(dir.file("single"), false));
    ASSERT_TRUE(FileManager::createPrivateFile(dir.file("a/store.db")));
    ASSERT_TRUE(FileManager::writeFile(dir.file("a/b/c/f.txt"), std::string_view("x")));
    ::umask(old);
    // Every intermediate folder of a/b/c gets 0700, not only the last one.
    for (const char* folder : {"a", "a/b", "a/b/c", "single"}) EXPECT_EQ(modeOf(dir.file(folder)), 0700u) << folder;
    EXPECT_EQ(modeOf(dir.file("a/store.db")), 0600u);
    EXPECT_EQ(modeOf(dir.file("a/b/c/f.txt")), 0600u);
    // An existing file is left as it is; a folder in the way of a path is an error.
    ASSERT_TRUE(FileManager::writeFile(dir.file("a/store.db"), std::string_view("data"), 0600));
    // createPrivateFile on an existing file succeeds without truncating it, so the data written
    // just before is still read back.
    EXPECT_TRUE(FileManager::createPrivateFile(dir.file("a/store.db")));
    EXPECT_EQ(FileManager::readFile(dir.file("a/store.db"))->toString(), "data");
    // A path that runs through a regular file cannot become a folder, and a private file cannot be
    // made where a folder stands.
    EXPECT_FALSE(FileManager::createDirectory(dir.file("a/store.db/sub")));
    EXPECT_FALSE(FileManager::createPrivateFile(dir.file("single")));
}

TEST(FileManager, AtomicWriteReplacesAndLeavesNoTemporaryFiles) {
    pftest::TempDir dir;
    std::string path = dir.file("settings.plist");
    ASSERT_TRUE(FileManager::writeFile(path, std::string_view("first")));
    EXPECT_EQ(modeOf(path), 0600u);  // private unless asked otherwise
    // An explicit mode is applied to the replaced file too, moving it from 0600 to 0644.
    ASSERT_TRUE(FileManager::writeFile(path, Data::fromString("second, longer"), 0644));
    EXPECT_EQ(FileManager::readFile(path), Data::fromString("second, longer"));
    EXPECT_EQ(modeOf(path), 0644u);
    ASSERT_TRUE(FileManager::writeFile(path, Data()));
    EXPECT_EQ(FileManager::fileSize(path), 0u);
    // Only the target is listed, so the replacement left no temporary file beside it; the expected
    // lists are in name order, and the vector comparison depends on that order.
    EXPECT_EQ(FileManager::contentsOfDirectory(dir.path()), std::vector<std::string>{"settings.plist"});

    // A failing write reports the error and leaves nothing behind.
    pf::Error error;
    // A missing parent folder fails with ENOENT in the FileManager error domain instead of being
    // created.
    EXPECT_FALSE(FileManager::writeFile(dir.file("missing/x"), Data::fromString("x"), 0644, &error));
    EXPECT_EQ(error.domain(), FileManager::kErrorDomain);
    EXPECT_EQ(error.code(), ENOENT);
    ASSERT_TRUE(FileManager::createDirectory(dir.file("target")));
    // Writing onto a folder fails; the listing and isDirectory then show the folder untouched and
    // no stray file.
    EXPECT_FALSE(FileManager::writeFile(dir.file("target"), Data::fromString("x"), 0644, &error));
    EXPECT_EQ(FileManager::contentsOfDirectory(dir.path()), (std::vector<std::string>{"settings.plist", "target"}));
    EXPECT_TRUE(FileManager::isDirectory(dir.file("target")));
}

TEST(FileManager, BackgroundWritesEndInOrderAndAreReadBeforeTheyEnd) {
    pftest::TempDir dir;
    const std::string path = dir.file("settings.plist"), other = dir.file("other.plist");
    ASSERT_TRUE(FileManager::writeFile(path, std::string_view("on disk")));
    std::vector<bool> results;
    std::mutex resultsLock;
    // The mutex guards results in case the callbacks run on another thread; the final checks take
    // it too.
    auto note = [&](bool written) {
        std::lock_guard guard(resultsLock);
        results.push_back(written);
    };
    for (int i = 0; i < 50; ++i) {
        // readFile must return the newest queued contents at once, while earlier writes to the
        // same path may still be pending.
        FileManager::writeFileInBackground(path, Data::fromString("v" + std::to_string(i)), 0644, note);
        // What was asked is what a reader gets, before the disk has it.
        EXPECT_EQ(FileManager::readFile(path), Data::fromString("v" + std::to_string(i)));
    }
    // This write passes no callback, so it adds nothing to results.
    FileManager::writeFileInBackground(other, Data::fromString("x"));
    FileManager::writeFileInBackground(dir.file("missing/x"), Data::fromString("x"), 0600, note);
    // This waits for every queued write, including the one to other and the failing one, before
    // the checks below.
    FileManager::finishBackgroundWrites();

    // Every caller heard; the last write of each path is the file, with its mode.
    std::lock_guard guard(resultsLock);
    // Fifty callbacks for path plus one for the missing folder make 51; the write to other has
    // none.
    ASSERT_EQ(results.size(), 51u);
    // The failing write was queued last, and the test expects its callback to arrive last.
    EXPECT_FALSE(results.back());  // the folder is missing: reported, nothing left behind
    EXPECT_EQ(std::count(results.begin(), results.end(), true), 50);
    EXPECT_EQ(FileManager::readFile(path), Data::fromString("v49"));
    // The file keeps 0644, the mode of the last write.
    EXPECT_EQ(modeOf(path), 0644u);
    EXPECT_EQ(FileManager::readFile(other), Data::fromString("x"));
    EXPECT_FALSE(FileManager::exists(dir.file("missing/x")));
    EXPECT_EQ(FileManager::contentsOfDirectory(dir.path()),
              (std::vector<std::string>{"other.plist", "settings.plist"}));
}

// A child forked after the writer started has a writer of its own: its writes are made, and
// waiting for them ends.
TEST(FileManager, AForkedChildWritesInTheBackgroundToo) {
    pftest::TempDir dir;
    // The parent uses the background writer first, so the writer is already running when the fork
    // happens.
    FileManager::writeFileInBackground(dir.file("parent"), Data::fromString("parent"));
    FileManager::finishBackgroundWrites();
    // Buffered output is flushed so the child does not print the parent's pending text a second
    // time.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // If waiting on the child's writer hangs, the alarm kills the child and the parent sees an
        // abnormal exit instead of blocking forever.
        alarm(10);
        FileManager::writeFileInBackground(dir.file("child"), Data::fromString("child"));
        FileManager::finishBackgroundWrites();
        // _exit skips exit handlers and test teardown in the child; the exit status tells the
        // parent whether the file was read back.
        _exit(FileManager::readFile(dir.file("child")) == Data::fromString("child") ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(FileManager::readFile(dir.file("child")), Data::fromString("child"));
}

TEST(FileManager, ReadFileFailures) {
    pftest::TempDir dir;
    pf::Error error;
    // A failed read returns a value that tests false and puts the errno value in error.
    EXPECT_FALSE(FileManager::readFile(dir.file("absent"), &error));
    EXPECT_EQ(error.code(), ENOENT);
    EXPECT_FALSE(FileManager::readFile(dir.path(), &error));
    EXPECT_EQ(error.code(), EISDIR);
}

// A file from outside is judged by its size before it is read; one written in pieces is the
// pieces one after the other.
TEST(FileManager, ReadsWithALimitAndWritesInPieces) {
    pftest::TempDir dir;
    const std::string path = dir.file("picture");
    // The empty middle piece adds nothing, so the file is just the pieces joined.
    ASSERT_TRUE(FileManager::writeFileParts(path, {"head\n", "", "body"}));
    EXPECT_EQ(FileManager::readFile(path), Data::fromString("head\nbody"));
    // A limit equal to the 9-byte size is allowed; one byte less gives EFBIG.
    EXPECT_EQ(FileManager::readFileWithLimit(path, 9), Data::fromString("head\nbody"));
    pf::Error error;
    EXPECT_FALSE(FileManager::readFileWithLimit(path, 8, &error));
    EXPECT_EQ(error.code(), EFBIG);
    std::filesystem::resize_file(path, uint64_t(1) << 36);  // 64 GiB, sparse: reading it would take them all
    // A 64 MiB limit against the 64 GiB file must fail with EFBIG from the size alone.
    EXPECT_FALSE(FileManager::readFileWithLimit(path, uint64_t(64) << 20, &error));
    EXPECT_EQ(error.code(), EFBIG);
}

TEST(FileManager, FoldersCopyMoveRemove) {
    pftest::TempDir dir;
    std::string tree = dir.file("tree");
    // Without intermediates, a missing parent makes creation fail.
    EXPECT_FALSE(FileManager::createDirectory(dir.file("a/b/c"), /*withIntermediates*/ false));
    ASSERT_TRUE(FileManager::createDirectory(tree + "/sub/deeper"));
    EXPECT_TRUE(FileManager::createDirectory(tree)) << "an existing folder is fine";
    ASSERT_TRUE(FileManager::writeFile(tree + "/one.txt", std::string_view("12345")));
    ASSERT_TRUE(FileManager::writeFile(tree + "/sub/two.txt", std::string_view("123")));
    ASSERT_TRUE(FileManager::writeFile(tree + "/sub/deeper/three.txt", std::string_view("12")));

    EXPECT_TRUE(FileManager::isDirectory(tree));
    EXPECT_FALSE(FileManager::isDirectory(tree + "/one.txt"));
    EXPECT_TRUE(FileManager::isFile(tree + "/one.txt"));
    EXPECT_EQ(FileManager::fileSize(tree + "/one.txt"), 5u);
    EXPECT_FALSE(FileManager::fileSize(tree + "/none"));
    // The folder size sums files at every depth, 5 + 3 + 2 = 10; a missing folder counts as 0
    // rather than failing.
    EXPECT_EQ(FileManager::folderSize(tree), 10u);
    EXPECT_EQ(FileManager::folderSize(dir.file("none")), 0u);
    // The listing is one level deep and gives names only, so files under sub do not appear; a
    // missing folder gives a result that tests false.
    EXPECT_EQ(FileManager::contentsOfDirectory(tree), (std::vector<std::string>{"one.txt", "sub"}));
    EXPECT_FALSE(FileManager::contentsOfDirectory(dir.file("none")));

    // Copying a folder copies its whole tree; copy and move both refuse an existing destination
    // rather than merge or overwrite.
    ASSERT_TRUE(FileManager::copy(tree, dir.file("copy")));
    EXPECT_EQ(FileManager::readFile(dir.file("copy/sub/deeper/three.txt")), Data::fromString("12"));
    EXPECT_FALSE(FileManager::copy(tree, dir.file("copy"))) << "destination exists";
    ASSERT_TRUE(FileManager::copy(tree + "/one.txt", dir.file("one-copy.txt")));
    EXPECT_EQ(FileManager::fileSize(dir.file("one-copy.txt")), 5u);

    ASSERT_TRUE(FileManager::move(dir.file("copy"), dir.file("moved")));
    EXPECT_FALSE(FileManager::exists(dir.file("copy")));
    EXPECT_EQ(FileManager::folderSize(dir.file("moved")), 10u);
    EXPECT_FALSE(FileManager::move(dir.file("moved"), tree)) << "destination exists";

    ASSERT_TRUE(FileManager::remove(dir.file("moved")));
    EXPECT_FALSE(FileManager::exists(dir.file("moved")));
    pf::Error error;
    // Removing something already gone fails with ENOENT.
    EXPECT_FALSE(FileManager::remove(dir.file("moved"), &error));
    EXPECT_EQ(error.code(), ENOENT);
}

TEST(FileManager, Dates) {
    pftest::TempDir dir;
    std::string path = dir.file("f");
    ASSERT_TRUE(FileManager::writeFile(path, std::string_view("x")));
    auto created = FileManager::creationDate(path);
    ASSERT_TRUE(created);
    // A new file's creation time must be a plausible current clock value, not zero.
    EXPECT_GT(created->secondsSince1970, 1.6e9);
    ASSERT_TRUE(FileManager::setModificationDate(path, pf::Date(1400000000.5)));
    auto modified = FileManager::modificationDate(path);
    ASSERT_TRUE(modified);
    // The half second survives the round trip, so modification times keep sub-second precision.
    EXPECT_NEAR(modified->secondsSince1970, 1400000000.5, 1e-6);
    EXPECT_FALSE(FileManager::modificationDate(dir.file("none")));
}

TEST(Sandbox, HomeComesFromEnvironmentAndHoldsThePhoneFolders) {
    const char* env = std::getenv("PF_APP_HOME");
    // The test runner must set PF_APP_HOME; homePath is that path with any trailing separator
    // removed.
    ASSERT_TRUE(env);
    EXPECT_EQ(pf::Sandbox::homePath(), pf::joinPath(env, ""));
    const struct {
        std::string path;
        const char* relative;
    } folders[] = {
        {pf::Sandbox::documentsPath(), "Documents"},
        {pf::Sandbox::libraryPath(), "Library"},
        {pf::Sandbox::cachesPath(), "Library/Caches"},
        {pf::Sandbox::applicationSupportPath(), "Library/Application Support"},
        {pf::Sandbox::preferencesPath(), "Library/Preferences"},
        {pf::Sandbox::tmpPath(), "tmp"},
    };
    for (const auto& f : folders) {
        EXPECT_EQ(f.path, pf::joinPath(env, f.relative));
        EXPECT_TRUE(FileManager::isDirectory(f.path)) << f.path;
    }

    // Removed while running (a cache clear), a folder comes back when asked for.
    ASSERT_TRUE(FileManager::remove(pf::Sandbox::cachesPath()));
    // Asking for cachesPath makes the removed folder again.
    EXPECT_TRUE(FileManager::isDirectory(pf::Sandbox::cachesPath()));
}

TEST(Sandbox, OverriddenHome) {
    pftest::TempDir dir;
    // The trailing slash of the override is dropped, and the tmp folder is made when it is asked
    // for.
    pf::Sandbox::setHomePath(dir.path() + "/");
    EXPECT_EQ(pf::Sandbox::homePath(), dir.path());
    EXPECT_EQ(pf::Sandbox::tmpPath(), dir.path() + "/tmp");
    EXPECT_TRUE(FileManager::isDirectory(dir.path() + "/tmp"));
    // An empty path clears the override and falls back to PF_APP_HOME.
    pf::Sandbox::setHomePath("");
    EXPECT_EQ(pf::Sandbox::homePath(), pf::joinPath(std::getenv("PF_APP_HOME"), ""));
}

namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    // name_ keeps the pointer and not a copy, so the name must outlive the object; each use here
    // passes a literal. A null value unsets the variable.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    // When old_ holds no value the variable was unset before, so it is unset again.
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(Sandbox, TheDesktopTemporaryFolderIsNeverOneSomeoneElsePlanted) {
    pftest::TempDir base("pfsandbox-tmp"), victim("pfsandbox-victim"), other("pfsandbox-other");
    // The predictable name the desktop temp folder would take under TMPDIR, built from the app
    // name and the user id.
    const std::string fixedName = base.file("k5-" + std::to_string(::getuid()));
    const struct {
        const char* what;
        std::function<void()> plant;
    } cases[] = {
        {"nothing there", [] {}},
        {"a link to another folder", [&] { ASSERT_EQ(::symlink(victim.path().c_str(), fixedName.c_str()), 0); }},
        {"a folder open to everyone",
         [&] {
             ASSERT_EQ(::mkdir(fixedName.c_str(), 0777), 0);
             ASSERT_EQ(::chmod(fixedName.c_str(), 0777), 0);
         }},
        {"a folder of another user",
         [&] {
             ASSERT_EQ(::mkdir(fixedName.c_str(), 0700), 0);
             (void)!::chown(fixedName.c_str(), 65534, 65534);  // as root; otherwise the case is ours
         }},
    };
    // With no runtime folder, the temp folder comes from TMPDIR, which points at base, so the
    // fixed name lies inside the test's own folder.
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    ScopedEnv tmp("TMPDIR", base.path().c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty slot; remove_all removes a planted link itself, not its
        // target.
        std::filesystem::remove_all(fixedName);
        c.plant();
        pf::Sandbox::useDesktopFolders("k5");
        const std::string path = pf::Sandbox::tmpPath();
        // Clearing the home drops the desktop folders, so the next useDesktopFolders call starts
        // over.
        pf::Sandbox::setHomePath("");
        EXPECT_NE(path, fixedName);
        // Whatever was planted, the folder used is a new one named as the fixed name plus a dash
        // and a suffix, private to the user with mode 0700.
        EXPECT_EQ(path.rfind(fixedName + "-", 0), 0u) << path;  // a fresh mkdtemp folder beside it
        EXPECT_TRUE(pf::PrivateFiles::isPrivateFolder(path));
        EXPECT_EQ(modeOf(path), 0700u);
        EXPECT_TRUE(FileManager::writeFile(path + "/crashlog.zip", std::string_view("log")));
        // Writing into the new folder must not reach the folder the planted link pointed at.
        EXPECT_TRUE(std::filesystem::is_empty(victim.path())) << "nothing reached the planted link's target";
        std::filesystem::remove_all(path);
    }

    // A private runtime folder of the session is used; one open to others is not.
    ASSERT_EQ(::chmod(other.path().c_str(), 0700), 0);
    {
        ScopedEnv privateRuntime("XDG_RUNTIME_DIR", other.path().c_str());
        pf::Sandbox::useDesktopFolders("k5");
        // A 0700 runtime folder is used directly, with the app name as the folder inside it.
        EXPECT_EQ(pf::Sandbox::tmpPath(), other.file("k5"));
        EXPECT_EQ(modeOf(other.file("k5")), 0700u);
        pf::Sandbox::setHomePath("");
    }
    ASSERT_EQ(::chmod(other.path().c_str(), 0755), 0);
    {
        ScopedEnv openRuntime("XDG_RUNTIME_DIR", other.path().c_str());
        pf::Sandbox::useDesktopFolders("k5");
        const std::string path = pf::Sandbox::tmpPath();
        // Once the runtime folder is 0755 it is passed over, and a fresh folder beside the fixed
        // TMPDIR name is used.
        EXPECT_EQ(path.rfind(fixedName + "-", 0), 0u) << path;
        pf::Sandbox::setHomePath("");
        std::filesystem::remove_all(path);
    }
}

TEST(SandboxDeathTest, AFreshTemporaryFolderGoesWhenTheProcessEnds) {
    pftest::TempDir base("pfsandbox-exit");
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    ScopedEnv tmp("TMPDIR", base.path().c_str());
    GTEST_FLAG_SET(death_test_style, "fast");  // the child keeps this environment
    // The child makes a fresh temp folder, leaves a file in it and exits normally; code 0 means
    // the folder lay under base and existed.
    EXPECT_EXIT(
        {
            pf::Sandbox::useDesktopFolders("k5");
            const std::string path = pf::Sandbox::tmpPath();
            FileManager::writeFile(path + "/upload.part", std::string_view("data"));
            std::exit(path.rfind(base.path(), 0) == 0 && FileManager::isDirectory(path) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // base must be empty after the child exits, so the folder and the file in it were removed when
    // the process ended.
    EXPECT_TRUE(std::filesystem::is_empty(base.path())) << "the child's folder was left behind";
}

TEST(FileManager, ANewPrivateFileReplacesWhatWasThereWithoutWritingThroughIt) {
    pftest::TempDir dir, victim("pfvictim");
    const std::string target = victim.file("secret");
    ASSERT_TRUE(FileManager::writeFile(target, std::string_view("keep")));
    const struct {
        const char* what;
        std::function<void(const std::string&)> plant;
        bool opens;
    } cases[] = {
        {"nothing", [](const std::string&) {}, true},
        {"an old file", [](const std::string& p) { FileManager::writeFile(p, std::string_view("old"), 0644); }, true},
        {"a link to another file", [&](const std::string& p) { ::symlink(target.c_str(), p.c_str()); }, true},
        {"a dangling link", [&](const std::string& p) { ::symlink(victim.file("none").c_str(), p.c_str()); }, true},
        {"a folder", [](const std::string& p) { FileManager::createDirectory(p); }, false},
    };
    // Each case plants something at the spool path before openNew; in the expected results, only a
    // folder stops it from opening.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("spool");
        std::filesystem::remove_all(path);
        c.plant(path);
        // The result is a file descriptor, negative when opening fails.
        const int fd = pf::PrivateFiles::openNew(path);
        EXPECT_EQ(fd >= 0, c.opens);
        if (fd < 0) continue;
        ASSERT_EQ(::write(fd, "new", 3), 3);
        ::close(fd);
        struct stat st;
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        // lstat does not follow links, so a regular file here means a planted link was replaced
        // rather than written through.
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(FileManager::readFile(path)->toString(), "new");
        // The link target keeps its contents, and the dangling link's target is never created.
        EXPECT_EQ(FileManager::readFile(target)->toString(), "keep");
        EXPECT_FALSE(FileManager::exists(victim.file("none")));
    }
}
