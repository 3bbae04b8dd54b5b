/*
 * Checks FileStream's asynchronous contract: which events arrive, in what order and with what
 * payload, for reads, writes, failures, cancelling and disposal. Tests queue work on a stream,
 * then pump the event loop until the Recorder holds a given event type, and compare the recorded
 * list or the file left in a temporary tree. Events are expected from the loop and not from inside
 * open(), so a wait has to come between a call and the check of its events. Calls may be queued
 * back to back without waiting for "open".
 */
#include "platform/file/FileStream.h"
#include "Recorder.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <stdexcept>

using namespace platform;
using namespace platform::file;
using filetest::Recorder;
using testsupport::pumpUntil;

namespace {

// Text whose letters step by 7 and shift by one more every 977 bytes, so that lost, repeated or
// swapped chunks show up in a comparison. Index 0 gives 'a' and 1 gives 'h'; index 977 gives (6839
// + 1) % 26 = 2, a 'c', where the plain step would give 'b'.
QByteArray pattern(int size)
{
    QByteArray out(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) out[i] = char('a' + (i * 7 + i / 977) % 26);
    return out;
}

class FileStreamTest : public ::testing::Test {
protected:
    filetest::Tree tree;
    std::shared_ptr<FileStream> stream = std::make_shared<FileStream>();
    // Has to stay below stream: members are built in declaration order and this initializer
    // dereferences it.
    Recorder rec{*stream,
                 {FileStream::EVENT_OPEN, FileStream::EVENT_PROGRESS, FileStream::EVENT_COMPLETE,
                  FileStream::EVENT_OUTPUT_PROGRESS, FileStream::EVENT_DRAIN, FileStream::EVENT_CLOSE,
                  FileStream::EVENT_ERROR}};

    // Looks through everything recorded so far, so an event from an earlier round satisfies it
    // too. Clear rec.entries before waiting for the same type again.
    bool waitFor(const char* type) { return pumpUntil([&] { return rec.has(type); }); }
};

} // namespace

TEST_F(FileStreamTest, ReadsAWholeFileInChunksWithProgress)
{
    // Three full chunks and a rest of 17 bytes, which makes four progress reports.
    const QByteArray content = pattern(3 * FileStream::READ_CHUNK + 17);
    tree.put("data.bin", content);
    QByteArray collected;
    // Takes the bytes at each report, which is why bytesAvailable() is 0 at the end although the
    // whole file went through the stream.
    stream->addEventListener(FileStream::EVENT_PROGRESS, makeListener([&](Event&) { collected += stream->takeAvailable(); }));

    stream->open(tree.path("data.bin"), FileStream::Mode::Read);
    EXPECT_TRUE(rec.entries.empty()); // nothing from inside the call
    ASSERT_TRUE(waitFor(FileStream::EVENT_COMPLETE));

    EXPECT_EQ(rec.collapsed(), (std::vector<std::string>{"open", "progress", "complete"}));
    // "open" and "complete" are the 2, the chunk reports the 4. The check before it folds repeated
    // types together and so can't count them.
    EXPECT_EQ(rec.types().size(), 2u + 4u);
    EXPECT_EQ(collected, content);
    EXPECT_EQ(rec.last("progress")->progress.loaded, content.size());
    EXPECT_EQ(rec.last("progress")->progress.total, content.size());
    EXPECT_EQ(stream->bytesAvailable(), 0);

    // Reaching the end of the file doesn't close the stream; "close" comes only after this call.
    stream->close();
    ASSERT_TRUE(waitFor(FileStream::EVENT_CLOSE));
    EXPECT_FALSE(stream->isOpen());
}

TEST_F(FileStreamTest, EmptyFileCompletesWithoutProgress)
{
    tree.put("empty", {});
    stream->open(tree.path("empty"), FileStream::Mode::Read);
    ASSERT_TRUE(waitFor(FileStream::EVENT_COMPLETE));
    // No bytes means no progress report at all, so a listener that waits for progress would never
    // hear of an empty file.
    EXPECT_EQ(rec.types(), (std::vector<std::string>{"open", "complete"}));
}

TEST_F(FileStreamTest, OpenFailuresArriveAsErrorEventsLater)
{
    tree.put("file", "x");
    struct Case {
        std::string path;
        FileStream::Mode mode;
        int number;
    } cases[] = {
        {tree.path("missing.xml"), FileStream::Mode::Read, ENOENT},
        {tree.path(), FileStream::Mode::Read, EISDIR},
        {tree.path(), FileStream::Mode::Write, EISDIR},
        {tree.path("file/below"), FileStream::Mode::Write, ENOTDIR},
        {"", FileStream::Mode::Read, ENOENT},
        // A byte-order mark is a character of the path: this one is relative.
        {"\xEF\xBB\xBF" + tree.path("file"), FileStream::Mode::Read, ENOENT},
    };
    for (const auto& c : cases) {
        // Without this the "error" and "close" of the previous case would end both waits at once.
        rec.entries.clear();
        stream->open(c.path, c.mode);
        EXPECT_TRUE(rec.entries.empty());
        ASSERT_TRUE(waitFor(FileStream::EVENT_ERROR)) << c.path;
        EXPECT_EQ(rec.types(), std::vector<std::string>{"error"}) << c.path;
        EXPECT_EQ(rec.entries[0].error.number, c.number) << c.path << ": " << rec.entries[0].error.text;
        // A failed stream still closes with "close", and can be opened again.
        stream->close();
        // The next round opens the same stream again, and open() throws on one that is still open,
        // so the close has to be finished first.
        ASSERT_TRUE(waitFor(FileStream::EVENT_CLOSE));
    }
}

TEST_F(FileStreamTest, WritesInOrderReportingPendingBytesAndDrain)
{
    const std::string target = tree.path("temp/pdf/new/doc.pdf"); // folders made on open
    stream->open(target, FileStream::Mode::Write);
    const QByteArray a = pattern(10000), b = pattern(6000), c = pattern(1);
    stream->write(a);
    stream->write(b);
    // Pending bytes count from the moment of the call, 10000 + 6000, even though the file hasn't
    // reported "open" yet.
    EXPECT_EQ(stream->bytesPending(), 16000);
    ASSERT_TRUE(waitFor(FileStream::EVENT_DRAIN));
    // One output-progress for each write, whatever its size, then "drain" once nothing is pending.
    EXPECT_EQ(rec.types(), (std::vector<std::string>{"open", "output-progress", "output-progress", "drain"}));
    // The first report comes after a alone: 16000 - 10000 = 6000 still wait.
    EXPECT_EQ(rec.entries[1].output.bytesPending, 6000);
    EXPECT_EQ(rec.entries[1].output.bytesWritten, 10000);
    EXPECT_EQ(rec.entries[2].output.bytesPending, 0);
    EXPECT_EQ(stream->bytesPending(), 0);

    stream->write(c);
    stream->close(); // the queued write still lands
    ASSERT_TRUE(waitFor(FileStream::EVENT_CLOSE));
    EXPECT_EQ(tree.get("temp/pdf/new/doc.pdf"), a + b + c);
    // 10000 + 6000 + 1: the count spans both batches and can still be read after the close.
    EXPECT_EQ(stream->bytesWritten(), 16001);
    EXPECT_THROW(stream->write("x"), std::logic_error);
}

TEST_F(FileStreamTest, WriteModeReplacesContentAndTruncateRestarts)
{
    tree.put("out.bin", "old content that is longer");
    // Nothing waits between these calls, so the result shows that writes and truncations run in
    // one queue. truncate(0) drops "first attempt", "second" starts again at the beginning,
    // truncate(3) leaves "sec", and "!" goes to the new end and not to offset 6.
    stream->open(tree.path("out.bin"), FileStream::Mode::Write);
    stream->write("first attempt");
    stream->truncate(0);
    stream->write("second");
    stream->truncate(3);
    stream->write("!");
    stream->close();
    ASSERT_TRUE(waitFor(FileStream::EVENT_CLOSE));
    EXPECT_FALSE(rec.has("error"));
    EXPECT_EQ(tree.get("out.bin"), "sec!");
}

TEST_F(FileStreamTest, AfterCloseOnlyCloseFollows)
{
    tree.put("big", pattern(8 * FileStream::READ_CHUNK));
    // Closes at the first of eight chunks. The other seven and "complete" must then stay
    // unreported, even if they have been read.
    stream->addEventListener(FileStream::EVENT_PROGRESS, makeListener([&](Event&) { stream->close(); }));
    stream->open(tree.path("big"), FileStream::Mode::Read);
    ASSERT_TRUE(waitFor(FileStream::EVENT_CLOSE));
    EXPECT_EQ(rec.types(), (std::vector<std::string>{"open", "progress", "close"}));
}

TEST_F(FileStreamTest, CancelDropsQueuedWorkAndSilencesTheStream)
{
    stream->open(tree.path("c.bin"), FileStream::Mode::Write);
    for (int i = 0; i < 50; ++i) stream->write(pattern(50000));
    stream->cancel();
    // cancel() takes effect within the call, unlike close(), and sends no "close": the event list
    // below begins with the second opening.
    EXPECT_EQ(stream->bytesPending(), 0);
    EXPECT_FALSE(stream->isOpen());

    // Reopening works and its events are the new opening's only.
    stream->open(tree.path("d.bin"), FileStream::Mode::Write);
    stream->write("d");
    ASSERT_TRUE(waitFor(FileStream::EVENT_DRAIN));
    stream->close();
    ASSERT_TRUE(waitFor(FileStream::EVENT_CLOSE));
    EXPECT_EQ(rec.types(), (std::vector<std::string>{"open", "output-progress", "drain", "close"}));
    EXPECT_EQ(tree.get("d.bin"), "d");
    // How many of the 50 writes got through before the cancel depends on timing, so only the upper
    // bound is certain.
    EXPECT_LE(tree.get("c.bin").size(), 50 * 50000);
}

TEST_F(FileStreamTest, DisposedFromItsOwnListenerWhileWorkIsQueued)
{
    tree.put("big", pattern(8 * FileStream::READ_CHUNK));
    // Despite the name this counts the reports of the second stream below.
    int progressAfterDispose = 0;
    stream->addEventListener(FileStream::EVENT_OPEN, makeListener([&](Event&) {
        stream->dispose();
        stream.reset(); // the last owner lets go inside the callback
    }));
    stream->open(tree.path("big"), FileStream::Mode::Read);
    // The listener empties the fixture's own pointer, so a null stream tells that it has run.
    ASSERT_TRUE(pumpUntil([&] { return !stream; }));
    // Reads already under way report to an object that is gone: they must be
    // dropped (the sanitizer catches any touch). A second stream on the same
    // pool finishes after them.
    FileStream other;
    bool done = false;
    other.addEventListener(FileStream::EVENT_COMPLETE, makeListener([&](Event&) { done = true; }));
    other.addEventListener(FileStream::EVENT_PROGRESS, makeListener([&](Event&) { ++progressAfterDispose; }));
    other.open(tree.path("big"), FileStream::Mode::Read);
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    // Eight chunks give eight reports; a higher count would mean that reads of the first stream
    // had leaked into this one.
    EXPECT_EQ(progressAfterDispose, 8); // only the second stream's own reports
}

TEST_F(FileStreamTest, DestroyedWhileWriting)
{
    {
        FileStream local;
        local.open(tree.path("gone.bin"), FileStream::Mode::Write);
        // Two million bytes are queued and the loop doesn't run before local is destroyed, without
        // a close() or cancel().
        for (int i = 0; i < 20; ++i) local.write(pattern(100000));
    }
    // The abandoned writes neither reach the dead object nor keep the file locked.
    testsupport::pumpPending();
    stream->open(tree.path("gone.bin"), FileStream::Mode::Write);
    stream->write("new");
    stream->close();
    ASSERT_TRUE(waitFor(FileStream::EVENT_CLOSE));
    EXPECT_FALSE(rec.has("error"));
}

TEST_F(FileStreamTest, MisuseThrows)
{
    EXPECT_THROW(stream->write("x"), std::logic_error);
    EXPECT_THROW(stream->truncate(), std::logic_error);
    tree.put("r", "abc");
    stream->open(tree.path("r"), FileStream::Mode::Read);
    // The stream counts as open from the call on, before "open" has been delivered.
    EXPECT_THROW(stream->open(tree.path("r"), FileStream::Mode::Read), std::logic_error);
    // Here the stream is open, but for reading only; the first write above failed for want of any
    // opening.
    EXPECT_THROW(stream->write("x"), std::logic_error);
    stream->close();
    // A second close while the first is still under way does nothing harmful, and "close" still
    // arrives.
    EXPECT_NO_THROW(stream->close());
    ASSERT_TRUE(waitFor(FileStream::EVENT_CLOSE));
}
