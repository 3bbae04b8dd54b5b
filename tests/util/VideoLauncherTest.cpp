/*
 * Checks which sources the launcher passes to the platform's opener and which it turns down, with
 * a fake runtime in the platform's place. The fixture puts two small MP4 files into a temporary
 * folder, and the tests look at play()'s answer and at the fake's list of opened files. That list
 * tells a source turned down before the platform was asked from one the platform itself refused.
 */
#include "util/VideoLauncher.h"

#include "platform/file/FilePath.h"
#include "platform/file/FileSystem.h"
#include "support/FakeRuntime.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using util::VideoLauncher;

namespace {

// The start of an MP4 file: a file-type box.
const std::string MP4_HEAD("\0\0\0\x18" "ftypmp42\0\0\0\0mp42isom", 24);

class VideoLauncherTest : public testing::Test {
protected:
    VideoLauncherTest()
    {
        EXPECT_TRUE(platform::file::writeText(video, MP4_HEAD).ok());
        EXPECT_TRUE(platform::file::writeText(spaced, MP4_HEAD).ok());
    }

    std::string path(const char* name) const { return dir.path().toStdString() + "/" + name; }

    QTemporaryDir dir;
    // Initialised through path(), which reads dir, so dir has to stay declared above these two.
    std::string video = path("clip.mp4");
    std::string spaced = path("my clip.mp4");
    // Optional so that a test can end the runtime early with reset().
    std::optional<testsupport::FakeRuntime> runtime{std::in_place};
};

} // namespace

TEST_F(VideoLauncherTest, HandsAnExistingVideoToThePlatform)
{
    EXPECT_TRUE(VideoLauncher::play(video));
    EXPECT_TRUE(VideoLauncher::play(platform::file::toUrl(spaced)));
    // The URL made from the name with a space has to arrive as the plain path again.
    EXPECT_EQ(runtime->openedFiles(), (std::vector<std::string>{video, spaced}));
}

TEST_F(VideoLauncherTest, AnswersFalseWhenNothingCanBeOpened)
{
    // ASSERT, since a file that was not written would make play() answer false for the wrong
    // reason.
    ASSERT_TRUE(platform::file::writeText(path("run.sh"), "#!/bin/sh\necho hi\n").ok());
    ASSERT_TRUE(platform::file::writeText(path("start.desktop"), "[Desktop Entry]\nExec=true\n").ok());
    ASSERT_TRUE(platform::file::makeDirectories(path("folder.mp4")).ok());
    // Video content under a name the platform would run as a script.
    ASSERT_TRUE(platform::file::writeText(path("disguised.sh"), MP4_HEAD).ok());
    ASSERT_TRUE(platform::file::writeText(path("disguised"), MP4_HEAD).ok());

    const std::string cases[] = {
        "",
        path("missing.mp4"),
        platform::file::toUrl(path("missing.mp4")),
        "clip.mp4",                           // relative: not a local file
        "https://example.invalid/clip.mp4",   // not local
        path("folder.mp4"),                   // a directory
        path("run.sh"),                       // not a video
        path("start.desktop"),
        path("disguised.sh"),                 // named as a script
        path("disguised"),                    // no name of a video
    };
    for (const auto& source : cases) {
        SCOPED_TRACE(source);
        EXPECT_FALSE(VideoLauncher::play(source));
    }
    EXPECT_TRUE(runtime->openedFiles().empty());
}

TEST_F(VideoLauncherTest, AnswersFalseWhenThePlatformRefuses)
{
    runtime->setOpenSucceeds(false);
    EXPECT_FALSE(VideoLauncher::play(video));
    // The attempt is still recorded, so the false came from the platform's answer.
    EXPECT_EQ(runtime->openedFiles().size(), 1u);
}

TEST_F(VideoLauncherTest, AnswersFalseWithoutARuntime)
{
    runtime.reset();
    EXPECT_FALSE(VideoLauncher::play(video));
}
