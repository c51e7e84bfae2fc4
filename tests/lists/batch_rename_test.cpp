// Batch rename: the digits and preview rules, and the rename itself checked
// by the folder's files and their bytes afterwards, never by the result alone.
#include "lists/batch_rename.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "lists/rename_journal.h"
#include "platform/files.h"
#include "tests/support/test_env.h"

namespace {

using Folder = std::map<std::string, std::string>;  // name → bytes

// The tests build a folder with known bytes under each name, rename, and compare the whole folder
// as a map from name to bytes. One comparison thus shows a file lost, overwritten, left under a
// temporary name or swapped with another.
class BatchRename : public testenv::MirellTest {
  protected:
    std::string Dir(const std::string& sub = "d") {
        const std::string d = TempPath(sub);
        platform::MakeDirectories(d);
        return d;
    }
    // Returns the full path, so a test can build its list in the same expression that creates the
    // files. The order of the calls is then the order of the numbers given out.
    std::string Put(const std::string& dir, const std::string& name, const std::string& bytes) {
        const std::string p = platform::JoinPath(dir, name);
        EXPECT_TRUE(platform::WriteWholeFile(p, bytes.data(), bytes.size()));
        return p;
    }
    // Takes in whatever is in the folder, so a leftover journal or temporary name makes a
    // comparison fail too. A subdirectory appears with empty bytes, and the map's sorting makes
    // the order of the listing irrelevant.
    static Folder Read(const std::string& dir) {
        Folder f;
        for (const auto& e : platform::ListDirectory(dir)) {
            std::string s;
            platform::ReadWholeFile(platform::JoinPath(dir, e.name), s);
            f[e.name] = s;
        }
        return f;
    }
};

TEST(RenameRules, Digits) {
    struct Case {
        // The stored number is held between the digits that n itself needs and five: 3 for 1000
        // files becomes 4, 9 for 5 files becomes 5, and zero or a negative value is raised to the
        // least that fits.
        int stored, n, want;
    } cases[] = {{3, 12, 3}, {3, 1000, 4}, {1, 12, 2}, {0, 5, 1}, {9, 5, 5}, {-4, 100, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(lists::InitialRenameDigits(c.stored, c.n), c.want) << c.stored << " " << c.n;
    // Steps keep to the same bounds: 5 does not go up, and 2 does not go down when 12 files need
    // two digits. When n needs more than five digits, its own length is the limit.
    EXPECT_EQ(lists::StepRenameDigits(5, +1, 12), 5);
    EXPECT_EQ(lists::StepRenameDigits(3, +1, 12), 4);
    EXPECT_EQ(lists::StepRenameDigits(2, -1, 12), 2);
    EXPECT_EQ(lists::StepRenameDigits(4, -1, 1000), 4);
    EXPECT_EQ(lists::StepRenameDigits(6, +1, 123456), 6);  // n itself needs six
}

TEST(RenameRules, PreviewAndNames) {
    EXPECT_EQ(lists::RenamePreview("photo", 3, 12), "photo001 - photo012");
    EXPECT_EQ(lists::RenamePreview("trip", 4, 1000), "trip0001 - trip1000");
    EXPECT_EQ(lists::RenamePreview("", 3, 2), "001 - 002");
    // Only the last extension survives, in its own case: x.y.JPG loses the .y with its old name. A
    // name without an extension gets none, and a number longer than the digits asked for is
    // written in full, as 12 is below.
    EXPECT_EQ(lists::RenamedPath("/a/b/x.y.JPG", "trip", 7, 3), "/a/b/trip007.JPG");
    EXPECT_EQ(lists::RenamedPath("/a/noext", "t", 12, 1), "/a/t12");
}

TEST_F(BatchRename, KeepsFoldersAndExtensions) {
    const std::string a = Dir("a"), b = Dir("b");
    std::vector<std::string> list = {Put(a, "x.bmp", "1"), Put(b, "y.jpg", "2"),
                                     Put(a, "z.tga", "3")};
    const lists::RenameOutcome r = lists::RenameList(list, "trip", 3);
    EXPECT_TRUE(r.AllRenamed());
    EXPECT_EQ(Read(a), (Folder{{"trip001.bmp", "1"}, {"trip003.tga", "3"}}));
    // Numbers run through the whole list and do not start again in each folder: the file in b is
    // second in the list and gets 002, which leaves a with 001 and 003.
    EXPECT_EQ(Read(b), (Folder{{"trip002.jpg", "2"}}));
    EXPECT_EQ(lists::RenameFailureMessage(r), "");
}

TEST_F(BatchRename, ListAlreadyFollowingThePatternKeepsEveryFile) {
    const std::string d = Dir();
    std::vector<std::string> list;
    Folder before;
    for (int i = 1; i <= 12; ++i) {
        char name[32];
        // These are exactly the names the rename will give out, so each file is its own target and
        // must not be counted as a name already taken.
        std::snprintf(name, sizeof name, "photo%03d.jpg", i);
        list.push_back(Put(d, name, "bytes of " + std::to_string(i)));
        before[name] = "bytes of " + std::to_string(i);
    }
    EXPECT_TRUE(lists::RenameList(list, "photo", 3).AllRenamed());
    EXPECT_EQ(Read(d), before);

    // The same files in reverse order trade names, nothing lost.
    std::vector<std::string> reversed(list.rbegin(), list.rend());
    // Each target is now held by another listed file, so moving straight from old name to new
    // would collide at the first entry. The detour through temporary names frees all the old names
    // first.
    EXPECT_TRUE(lists::RenameList(reversed, "photo", 3).AllRenamed());
    Folder after;
    for (int i = 1; i <= 12; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "photo%03d.jpg", i);
        // Place i in the reversed list holds file 13 - i, so photo001 ends with the bytes of 12.
        // With twelve files none keeps its own name.
        after[name] = "bytes of " + std::to_string(13 - i);
    }
    EXPECT_EQ(Read(d), after);
}

TEST_F(BatchRename, TwoFilesSwapNames) {
    const std::string d = Dir();
    // The list order decides: p2.gif comes first and becomes p1.gif, while the file holding that
    // name becomes p2.gif.
    std::vector<std::string> list = {Put(d, "p2.gif", "second"), Put(d, "p1.gif", "first")};
    EXPECT_TRUE(lists::RenameList(list, "p", 1).AllRenamed());
    EXPECT_EQ(Read(d), (Folder{{"p1.gif", "second"}, {"p2.gif", "first"}}));
}

TEST_F(BatchRename, NameTakenOutsideTheListIsKeptAndReported) {
    const std::string d = Dir();
    Put(d, "s1.bmp", "outsider");
    // a would become s1 (taken); c would become a's old name, which a keeps.
    std::vector<std::string> list = {Put(d, "a.bmp", "A"), Put(d, "b.bmp", "B"),
                                     Put(d, "c.bmp", "C")};
    // The third entry's target is s3.bmp, so this file blocks c as s1.bmp blocks a. Only b finds
    // its target, s2.bmp, free.
    Put(d, "s3.bmp", "other outsider");
    const lists::RenameOutcome r = lists::RenameList(list, "s", 1);
    EXPECT_EQ(Read(d), (Folder{{"s1.bmp", "outsider"},
                               {"a.bmp", "A"},
                               {"s2.bmp", "B"},
                               {"c.bmp", "C"},
                               {"s3.bmp", "other outsider"}}));
    ASSERT_EQ(r.failed.size(), 2u);
    // Failures come in list order, and an entry that was renamed leaves no gap among them.
    EXPECT_EQ(r.failed[0].path, list[0]);
    EXPECT_EQ(r.failed[1].path, list[2]);
    const std::string msg = lists::RenameFailureMessage(r);
    // Finding the text at position 0 means that the message starts with it.
    EXPECT_EQ(msg.rfind("次の画像はﾌｧｲﾙ名を変更できませんでした\n", 0), 0u) << msg;
    EXPECT_NE(msg.find(list[0] + " （同じ名前のﾌｧｲﾙがあります）"), std::string::npos) << msg;
    EXPECT_NE(msg.find(list[2]), std::string::npos);
}

TEST_F(BatchRename, ChainBlockedByAnOutsiderKeepsEveryName) {
    const std::string d = Dir();
    Put(d, "n1.bmp", "one");  // not listed
    // n3 → n1 is taken; n2 → n3 then stays held by n3; x → n2 by n2.
    std::vector<std::string> list = {Put(d, "n3.bmp", "three"), Put(d, "x.bmp", "X"),
                                     Put(d, "n2.bmp", "Y")};
    const lists::RenameOutcome r = lists::RenameList(list, "n", 1);
    // x stands before n2 in the list, so a single pass would still believe that n2 is about to be
    // free. The refusal has to travel back along the chain: n3 stays, therefore n2 stays,
    // therefore x stays.
    EXPECT_EQ(r.failed.size(), 3u);
    EXPECT_TRUE(r.renamed.empty());
    EXPECT_EQ(Read(d),
              (Folder{{"n1.bmp", "one"}, {"x.bmp", "X"}, {"n2.bmp", "Y"}, {"n3.bmp", "three"}}));
}

TEST_F(BatchRename, FailureInTheSecondStepRestoresTheOldName) {
    const std::string d = Dir();
    std::vector<std::string> list = {Put(d, "k2.png.bmp", "first"), Put(d, "k1.bmp", "second"),
                                     Put(d, "z.bmp", "third")};
    const std::string refused = platform::JoinPath(d, "k3.bmp");
    // Counts the moves that start from a temporary name, whether they lead to the new name or back
    // to the old one. First steps have the temporary name as their destination and are not
    // counted.
    int secondSteps = 0;
    auto mover = [&](const std::string& from, const std::string& to) {
        if (from.find("mirell-rename-") != std::string::npos) ++secondSteps;
        // Only the third file's final name is refused, so its first step succeeds and the failure
        // comes while it bears a temporary name.
        if (to == refused) {
            // A mover reports the cause of a failure through errno, as the real moves do.
            errno = EIO;
            return false;
        }
        return platform::RenameNoReplace(from, to);
    };
    const lists::RenameOutcome r = lists::RenameList(list, "k", 1, mover);
    EXPECT_EQ(Read(d), (Folder{{"k1.bmp", "first"}, {"k2.bmp", "second"}, {"z.bmp", "third"}}));
    ASSERT_EQ(r.failed.size(), 1u);
    EXPECT_EQ(r.failed[0].path, list[2]);
    // The path where the file is now. It equals the old path because the way back succeeded.
    EXPECT_EQ(r.failed[0].now, list[2]);
    EXPECT_EQ(r.renamed.size(), 2u);
    EXPECT_EQ(secondSteps, 4);  // three second steps and one way back
}

// Whatever became of each file (renamed, kept by a name taken outside the
// list, left under its temporary name, listed twice), the names after the
// rename lead to the bytes the old names held.
TEST_F(BatchRename, NamesAfterTheRenameLeadToTheSameFiles) {
    const std::string d = Dir();
    Put(d, "q1.bmp", "outsider");
    std::vector<std::string> list = {Put(d, "x.bmp", "X"), Put(d, "y.bmp", "Y"),
                                     Put(d, "z.bmp", "Z")};
    // y is listed a second time, as the fourth entry. It must follow the first mention to q2 and
    // not be moved again to a fourth name.
    list.push_back(list[1]);
    const std::string stuck = platform::JoinPath(d, "q3.bmp");
    auto mover = [&](const std::string& from, const std::string& to) {
        // z's second step fails, and so does its way back.
        if (to == stuck || (from.find("mirell-rename-") != std::string::npos && to == list[2])) {
            errno = EIO;
            return false;
        }
        return platform::RenameNoReplace(from, to);
    };
    const lists::RenameOutcome r = lists::RenameList(list, "q", 1, mover);
    const std::vector<std::string> now = lists::NamesAfterRename(list, r);
    ASSERT_EQ(now.size(), list.size());
    EXPECT_EQ(now[0], list[0]);  // q1 is taken outside the list
    EXPECT_EQ(now[1], platform::JoinPath(d, "q2.bmp"));
    // With both ways closed the file stays under its temporary name, and the returned path must
    // lead there, or the caller would lose track of it.
    EXPECT_NE(now[2].find("mirell-rename-"), std::string::npos) << now[2];
    EXPECT_EQ(now[3], now[1]);  // the same file, listed twice
    // The bytes expected at each place in the list; the last is Y again because of the repeated
    // entry.
    const char* bytes[] = {"X", "Y", "Z", "Y"};
    for (std::size_t i = 0; i < now.size(); ++i) {
        std::string s;
        ASSERT_TRUE(platform::ReadWholeFile(now[i], s)) << now[i];
        EXPECT_EQ(s, bytes[i]) << i;
    }
}

TEST_F(BatchRename, MissingFilesAndBadBaseNames) {
    const std::string d = Dir();
    std::vector<std::string> list = {Put(d, "a.bmp", "A"), platform::JoinPath(d, "gone.bmp"),
                                     Put(d, "c.bmp", "C")};
    lists::RenameOutcome r = lists::RenameList(list, "m", 1);
    // The missing second entry still uses up its number, so c becomes m3 and not m2.
    EXPECT_EQ(Read(d), (Folder{{"m1.bmp", "A"}, {"m3.bmp", "C"}}));
    ASSERT_EQ(r.failed.size(), 1u);
    EXPECT_EQ(r.failed[0].reason, "ﾌｧｲﾙがありません");

    const std::string m1 = platform::JoinPath(d, "m1.bmp");
    // The first mention is renamed to q1, and the second is reported as a failure instead of
    // moving the file again.
    r = lists::RenameList({m1, m1}, "q", 1);  // the same file listed twice
    EXPECT_EQ(Read(d), (Folder{{"q1.bmp", "A"}, {"m3.bmp", "C"}}));
    EXPECT_EQ(r.failed.size(), 1u);

    // The folder exists, so sub/x1.bmp would be a valid place to move to. The refusal must
    // therefore come from the slash in the base name, not from a missing directory.
    Dir("d/sub");
    r = lists::RenameList({platform::JoinPath(d, "m3.bmp")}, "sub/x", 1);
    EXPECT_EQ(r.failed.size(), 1u);
    EXPECT_EQ(Read(d), (Folder{{"q1.bmp", "A"}, {"m3.bmp", "C"}, {"sub", ""}}));
}

TEST_F(BatchRename, FailureMessageIsCapped) {
    lists::RenameOutcome r;
    for (int i = 0; i < 25; ++i) r.failed.push_back({"/f" + std::to_string(i), "/f", "x"});
    // The entries run from /f0 to /f24. The message lists the first twenty, up to /f19, and sums
    // up the other five in its last line.
    const std::string msg = lists::RenameFailureMessage(r);
    EXPECT_NE(msg.find("/f19 （x）"), std::string::npos);
    EXPECT_EQ(msg.find("/f20 "), std::string::npos);
    EXPECT_NE(msg.find("\nほか 5 件"), std::string::npos);
}

TEST_F(BatchRename, NoReplaceMovesRefuseTakenNames) {
    const std::string d = Dir();
    const std::string a = Put(d, "a", "A"), b = Put(d, "b", "B");
    // Both ways of moving must keep the same promise, so they go through the same checks: a taken
    // name is refused with EEXIST and neither file changes.
    for (auto* move : {&platform::RenameNoReplace, &platform::RenameByLink}) {
        // Reset first, so that the value seen afterwards comes from this call.
        errno = 0;
        EXPECT_FALSE(move(a, b));
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(Read(d), (Folder{{"a", "A"}, {"b", "B"}}));
    }
    EXPECT_TRUE(platform::RenameByLink(a, platform::JoinPath(d, "c")));
    EXPECT_TRUE(platform::RenameNoReplace(b, platform::JoinPath(d, "e")));
    // The old names are gone as well: a move made by link and unlink must not leave the file under
    // both.
    EXPECT_EQ(Read(d), (Folder{{"c", "A"}, {"e", "B"}}));
}

// A run killed before its k-th move (or half-way through a move made by
// link and unlink) leaves no file lost and no name shared, and the next run
// finishes or undoes it: all old names while the first step was under way,
// all new ones once the second had begun. The names it reports lead to the
// same files, and renaming those gives the result the killed run wanted.
TEST_F(BatchRename, RunKilledAtAnyMoveIsFinishedOrUndoneByTheNext) {
    // The list below runs p2, p1, x, so B is to get p1, A is to get p2 and X gets p3. The first
    // two trade names, which makes temporary names necessary.
    const Folder before{{"p2.jpg", "B"}, {"p1.jpg", "A"}, {"x.jpg", "X"}};
    const Folder wanted{{"p1.jpg", "B"}, {"p2.jpg", "A"}, {"p3.jpg", "X"}};
    const int kMoves = 6;  // three files, two steps each
    for (bool halfLink : {false, true}) {
        for (int k = 1; k <= kMoves; ++k) {
            SCOPED_TRACE(testing::Message() << "move " << k << (halfLink ? " half made" : ""));
            // Each case has its own folder, so nothing left by one killed run reaches the next.
            const std::string d = Dir("kill" + std::to_string(k) + (halfLink ? "h" : ""));
            std::vector<std::string> list;
            for (const char* name : {"p2.jpg", "p1.jpg", "x.jpg"})
                list.push_back(Put(d, name, before.at(name)));
            // The run dies in a child process, so its folder is left as a killed program would
            // leave it, while the parent keeps the list of old names for the run that follows.
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                int moves = 0;
                auto dying = [&](const std::string& from, const std::string& to) {
                    // Dies in place of the k-th move. _exit runs no destructors and no exit
                    // handlers, so nothing gets a chance to tidy up the journal.
                    if (++moves == k) {
                        // Makes the new name while the old one still exists, the state between the
                        // two halves of a move by link and unlink.
                        if (halfLink) (void)::link(from.c_str(), to.c_str());
                        ::_exit(0);
                    }
                    return platform::RenameNoReplace(from, to);
                };
                // A run that ends without reaching move k goes on to exit code 3, which the
                // parent's check for 0 rejects.
                lists::RenameList(list, "p", 1, dying);
                ::_exit(3);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

            const Folder killed = Read(d);
            // This holds even for k = 1, where no file has moved yet: the journal has to be there
            // before the first move.
            EXPECT_EQ(killed.count(lists::kRenameJournalName), 1u);
            for (const auto& [name, bytes] : before) {
                std::size_t copies = 0;
                for (const auto& [now, held] : killed) copies += held == bytes;
                // At least one and not exactly one, because a half-made move leaves the same bytes
                // under two names.
                EXPECT_GE(copies, 1u) << bytes;
            }

            messages.Clear();
            const lists::RenameOutcome r = lists::RenameList(list, "p", 1);
            EXPECT_TRUE(r.earlierRun);
            // This call only settles the earlier run and renames nothing for its own list, even
            // when it completes the old moves. The caller has to ask again with the names it gets
            // back.
            EXPECT_TRUE(r.renamed.empty());
            // Moves 1 to 3 lead to temporary names and 4 to 6 to the new ones. At k = 4 no file
            // has its new name yet, and still the run is completed rather than undone.
            const bool secondStep = k > 3;
            EXPECT_EQ(Read(d), secondStep ? wanted : before);
            ASSERT_EQ(messages.Texts().size(), 1u);
            EXPECT_EQ(messages.Texts()[0],
                      std::string(secondStep ? "前回中断された一括ﾘﾈｰﾑを最後まで行いました\n"
                                             : "前回中断された一括ﾘﾈｰﾑを元に戻しました\n") +
                          platform::JoinPath(d, ""));

            const std::vector<std::string> now = lists::NamesAfterRename(list, r);
            for (std::size_t i = 0; i < list.size(); ++i) {
                std::string s;
                ASSERT_TRUE(platform::ReadWholeFile(now[i], s)) << now[i];
                // The old name at this place in the list tells which bytes belong there: the first
                // entry was p2.jpg, so its present path must lead to B.
                EXPECT_EQ(s, before.at(platform::SplitPath(list[i]).name()));
            }
            // After an undo this does the whole rename; after a completed run the files already
            // bear the wanted names. Both must end in the same folder.
            EXPECT_TRUE(lists::RenameList(now, "p", 1).AllRenamed());
            EXPECT_EQ(Read(d), wanted);
        }
    }
}

TEST_F(BatchRename, StopBeforeTheSecondStepUndoesTheFirst) {
    const std::string d = Dir();
    std::vector<std::string> list = {Put(d, "b.bmp", "B"), Put(d, "a.bmp", "A"),
                                     Put(d, "c.bmp", "C")};
    // Shared by the mover and the stop question, which says yes when two of the three first steps
    // are done. Undoing them raises the count again, so the yes holds just for that moment.
    int moves = 0;
    auto counting = [&](const std::string& from, const std::string& to) {
        ++moves;
        return platform::RenameNoReplace(from, to);
    };
    const lists::RenameOutcome r =
        lists::RenameList(list, "s", 1, counting, {}, [&] { return moves == 2; });
    EXPECT_TRUE(r.interrupted);
    EXPECT_FALSE(r.AllRenamed());
    EXPECT_EQ(Read(d), (Folder{{"b.bmp", "B"}, {"a.bmp", "A"}, {"c.bmp", "C"}}));
    // All three count as failed, including c, which had not been moved when the stop came.
    ASSERT_EQ(r.failed.size(), 3u);
    for (const auto& f : r.failed) EXPECT_EQ(f.now, f.path);
    EXPECT_EQ(r.failed[0].reason, "中断しました");
}

// A journal that is held by a living run, or that is no regular file, stops
// the rename in its folder (said once), and is left as it is.
TEST_F(BatchRename, JournalOfALivingRunOrAFifoStopsTheRename) {
    const std::string d = Dir();
    const std::vector<std::string> list = {Put(d, "a.bmp", "A")};
    lists::RenameJournal living;
    // The entry names files that are not in the folder. What matters here is that this object
    // still holds the journal while the rename below runs.
    ASSERT_TRUE(living.Create(platform::JoinPath(d, ""), {{1, "q.bmp", "t.bmp", "r.bmp"}}));
    lists::RenameOutcome r = lists::RenameList(list, "z", 1);
    EXPECT_TRUE(r.earlierRun);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"このﾌｫﾙﾀﾞｰでは別の一括ﾘﾈｰﾑが実行中です\n" +
                                       platform::JoinPath(d, "")});
    // Given up before the folder is read, since the journal would appear in the listing beside
    // a.bmp.
    living.Remove();
    EXPECT_EQ(Read(d), (Folder{{"a.bmp", "A"}}));

    const std::string journal = platform::JoinPath(d, lists::kRenameJournalName);
    // Opening a FIFO for reading normally waits until someone writes to it, so a rename that
    // simply opened the journal would hang here instead of reporting it.
    ASSERT_EQ(::mkfifo(journal.c_str(), 0600), 0);
    messages.Clear();
    r = lists::RenameList(list, "z", 1);
    EXPECT_TRUE(r.earlierRun);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"中断された一括ﾘﾈｰﾑの記録が読めません\n" + journal});
    ::unlink(journal.c_str());
    // With the FIFO gone the same call succeeds, so the refusal came from the journal alone and
    // left nothing behind.
    EXPECT_TRUE(lists::RenameList(list, "z", 1).AllRenamed());
    EXPECT_EQ(Read(d), (Folder{{"z1.bmp", "A"}}));
}

// A file whose old and new names were both taken while the run lay dead
// keeps its temporary name, and the message names it.
TEST_F(BatchRename, RecoveryNeverTakesANameThatIsTaken) {
    const std::string d = Dir();
    const std::vector<std::string> list = {Put(d, "a.bmp", "A")};
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int moves = 0;
        lists::RenameList(list, "n", 1, [&](const std::string& from, const std::string& to) {
            if (++moves == 2) ::_exit(0);  // before the second step
            return platform::RenameNoReplace(from, to);
        });
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Possible because the dead run left the file under its temporary name. With a.bmp and n1.bmp
    // both taken, the next run can neither undo the move nor complete it.
    Put(d, "a.bmp", "newcomer");
    Put(d, "n1.bmp", "another");
    const lists::RenameOutcome r = lists::RenameList(list, "n", 1);
    Folder after = Read(d);
    EXPECT_EQ(after.at("a.bmp"), "newcomer");
    EXPECT_EQ(after.at("n1.bmp"), "another");
    after.erase("a.bmp");
    after.erase("n1.bmp");
    // Once the two newcomers are set aside one entry is left, so the journal is gone even though
    // the file could not be given either name.
    ASSERT_EQ(after.size(), 1u);
    const std::string stuck = after.begin()->first;
    EXPECT_EQ(stuck.rfind("mirell-rename-", 0), 0u) << stuck;
    EXPECT_EQ(after.at(stuck), "A");
    // The returned path leads to the temporary name, which is where the file still is.
    EXPECT_EQ(lists::NamesAfterRename(list, r),
              std::vector<std::string>{platform::JoinPath(d, stuck)});
    ASSERT_EQ(messages.Texts().size(), 1u);
    // The message gives the temporary path together with the old name, so the user can tell which
    // picture it was.
    EXPECT_NE(messages.Texts()[0].find(platform::JoinPath(d, stuck) + " （元の名前: " + list[0]),
              std::string::npos)
        << messages.Texts()[0];
}

}  // namespace
