#include "host/recorder/recorder.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "capture/output_file.h"
#include "capture/replaced_file.h"
#include "host/contract/capture_report.h"
#include "host/contract/exit_status.h"
#include "host/contract/frontend.h"
#include "host/contract/progress.h"
#include "host/contract/signals.h"

extern char** environ;

namespace host {

Rational nearestFraction(double value, uint64_t maxDen) {
    // Continued fraction convergents until the denominator limit or an exact match.
    if (!(value > 0)) return {0, 1};
    uint64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    double x = value;
    for (int i = 0; i < 64; ++i) {
        const double a = std::floor(x);
        const uint64_t ai = uint64_t(a);
        const uint64_t p2 = ai * p1 + p0, q2 = ai * q1 + q0;
        if (q2 > maxDen) break;
        p0 = p1;
        q0 = q1;
        p1 = p2;
        q1 = q2;
        if (std::abs(double(p1) / double(q1) - value) <= value * 1e-15 || x - a < 1e-12) break;
        x = 1.0 / (x - a);
    }
    return {p1, q1};
}

std::vector<std::string> ffmpegArguments(const std::string& output, int width, int height, Rational rate,
                                         uint32_t sampleRateHz) {
    // 0x00RRGGBB words in host order: B, G, R, 0 in memory on a little-endian host.
    const char* pixels = std::endian::native == std::endian::little ? "bgr0" : "0rgb";
    return {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-xerror", "-y",
            // Video on fd 3. Both inputs are fully described, so ffmpeg need not
            // read ahead in one pipe while the other fills up.
            "-probesize", "32", "-analyzeduration", "0", "-f", "rawvideo", "-pix_fmt", pixels, "-video_size",
            std::to_string(width) + "x" + std::to_string(height), "-framerate",
            std::to_string(rate.num) + "/" + std::to_string(rate.den), "-thread_queue_size", "64", "-i", "pipe:3",
            // Sound on fd 4.
            "-probesize", "32", "-analyzeduration", "0", "-f", "s16le", "-ar", std::to_string(sampleRateHz), "-ac", "1",
            "-thread_queue_size", "64", "-i", "pipe:4", "-map", "0:v", "-map", "1:a", "-c:v", "ffv1", "-level", "3",
            "-g", "1", "-slices", "4", "-slicecrc", "1", "-threads", "4", "-aspect", "4:3", "-c:a", "flac", "-f",
            "matroska", output};
}

std::string ffmpegOutputFile(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return "file:" + (ec ? path : absolute.string());
}

uint64_t samplesForFrames(uint64_t frames, Rational rate, uint32_t sampleRateHz) {
    if (rate.num == 0) return 0;
    __extension__ typedef unsigned __int128 Wide;
    const Wide n = Wide(frames) * sampleRateHz * rate.den;
    return uint64_t((n + rate.num / 2) / rate.num);
}

namespace {

// The program named `name` as posix_spawnp would find it on the PATH, or empty.
std::string findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t from = 0; from <= dirs.size();) {
        const size_t colon = std::min(dirs.find(':', from), dirs.size());
        const std::string dir = dirs.substr(from, colon - from);
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        from = colon + 1;
    }
    return {};
}

// ffmpeg that has taken nothing from a pipe for this long has stopped for
// good; once the viewer has asked to leave, a much shorter wait will do.
constexpr auto kStallLimit = std::chrono::seconds(5);
constexpr auto kPatienceAfterSignal = std::chrono::milliseconds(500);
// How long ffmpeg may go without adding to the file once its inputs have
// ended, and how long it may take in all.
constexpr auto kFinishLimit = std::chrono::seconds(10);
constexpr auto kFinishAfterSignal = std::chrono::seconds(1);
constexpr auto kFinishCap = std::chrono::seconds(60);

std::string describeStatus(int wstatus) {
    if (WIFEXITED(wstatus)) return "ffmpeg ended with status " + std::to_string(WEXITSTATUS(wstatus));
    return "ffmpeg was killed by signal " + std::to_string(WTERMSIG(wstatus));
}

class RecordFrontEnd : public FrontEnd {
public:
    RecordFrontEnd(const Options& o, std::FILE* err, CaptureReport& report)
        : options_(o), err_(err), report_(report), capture_("--record " + o.recordPath), progress_(err, o) {}
    ~RecordFrontEnd() override { endFfmpeg(std::chrono::seconds(0)); }

    bool start(Console& console, std::string& error) override;
    bool wantsSound() const override { return true; }
    void begin(Console&) override {
        watching_ = true;
        wallStart_ = std::chrono::steady_clock::now();
    }
    void onRetrace(Console& console) override;
    void onFrame(Console& console, uint64_t frame) override {
        pendingSeen_ = true;
        progress_.onFrame(frame, console.now());
    }
    void stop(Console& console) override;
    FrontEndStats stats() const override { return {frames_, 0, 0, ""}; }

private:
    void launch(const Console& console);
    void writeAudio(std::span<const int16_t> samples);
    void writeVideo(const Picture& frame);
    // Writes all of `data` to the pipe `fd`, waiting for ffmpeg to take it
    // as long as it keeps taking some.
    void send(int fd, const void* data, size_t size);
    // Takes what ffmpeg said on its standard error, keeping its last line.
    void readMessages();
    // Whether ffmpeg has ended (it is then reaped).
    bool ffmpegEnded();
    // Closes the pipes and waits up to `patience` for ffmpeg to end, then
    // stops it and whatever it started. How it ended.
    int endFfmpeg(std::chrono::steady_clock::duration patience);
    // Ends the recording as failed: the file goes, the reason is reported,
    // and the run ends.
    [[noreturn]] void failed(const std::string& why);
    // Removes what ffmpeg wrote at the temporary name; true when there was one.
    bool removeOutput() { return replaced_.discard(); }
    // Why the file ffmpeg says it has finished is no recording: empty when
    // it is one (a Matroska file, which starts with EBML's magic number).
    std::string checkOutput() const;
    // The line that ends a recording.
    void recorded();
    bool toStandardOutput() const { return options_.recordPath == "-"; }

    const Options& options_;
    std::FILE* err_;
    CaptureReport& report_;
    const std::string capture_;
    pid_t pid_ = -1;
    int exitStatus_ = -1;  // ffmpeg's wait status once it has ended
    int video_ = -1, audio_ = -1, messages_ = -1;
    std::string messageTail_;
    // Where ffmpeg writes: the path itself for a device or a named pipe,
    // else replaced_'s temporary name, which takes the path once ffmpeg has
    // finished a Matroska file there.
    std::string output_;
    capture::ReplacedFile replaced_;
    // Whether the recording is over (finished, or failed and reported).
    bool ended_ = false;
    bool launched_ = false;
    bool killed_ = false;  // ffmpeg did not end by itself
    int width_ = 0, height_ = 0;
    Rational rate_;
    bool watching_ = false;
    // The picture of the latest retrace waits for the next one: a retrace
    // after the program's last presented frame (the text screen of its
    // shut-down) is not part of the video.
    bool pending_ = false, pendingSeen_ = false;
    KeptPicture frame_;
    uint64_t frames_ = 0, samples_ = 0;
    std::vector<uint32_t> scaled_;
    std::chrono::steady_clock::time_point wallStart_;
    Progress progress_;
};

bool RecordFrontEnd::start(Console&, std::string& error) {
    // ffmpeg starts with the first frame (its size and rate); whether it and
    // the file can be had is known now.
    if (findOnPath("ffmpeg").empty()) {
        error = "ffmpeg is not on the PATH";
        return false;
    }
    if (toStandardOutput()) {
        if (fcntl(STDOUT_FILENO, F_GETFL) < 0) {
            error = "standard output is closed";
            return false;
        }
        return true;
    }
    // A device or a named pipe (whose reader the run has made sure of) is ffmpeg's to open.
    struct stat there {};
    if (stat(options_.recordPath.c_str(), &there) == 0) {
        if (S_ISDIR(there.st_mode)) {
            error = std::strerror(EISDIR);
            return false;
        }
        if (!S_ISREG(there.st_mode)) {
            output_ = options_.recordPath;
            return true;
        }
    }
    // A file that is there already stays as it is until the recording is complete.
    if (!replaced_.create(options_.recordPath, error)) return false;
    output_ = replaced_.temporaryPath();
    return true;
}

void RecordFrontEnd::launch(const Console& console) {
    width_ = frame_.frame.width;
    height_ = frame_.frame.height;
    rate_ = nearestFraction(console.refreshHz());
    if (width_ <= 0 || height_ <= 0 || rate_.num == 0) failed("the adapter shows no picture");
    // Pipes away from fds 0-4, so that placing them at 3 and 4 in ffmpeg is a real dup2.
    int videoPipe[2] = {-1, -1}, audioPipe[2] = {-1, -1}, messagePipe[2] = {-1, -1};
    if (pipe2(videoPipe, O_CLOEXEC) != 0 || pipe2(audioPipe, O_CLOEXEC) != 0 || pipe2(messagePipe, O_CLOEXEC) != 0) {
        const int error = errno;
        for (int fd : {videoPipe[0], videoPipe[1], audioPipe[0], audioPipe[1], messagePipe[0], messagePipe[1]})
            if (fd >= 0) ::close(fd);
        failed(std::strerror(error));
    }
    auto away = [](int fd) {
        const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 10);
        ::close(fd);
        return moved;
    };
    const int videoRead = away(videoPipe[0]), audioRead = away(audioPipe[0]), messageWrite = away(messagePipe[1]);
    video_ = away(videoPipe[1]);
    audio_ = away(audioPipe[1]);
    messages_ = away(messagePipe[0]);
    // Written without blocking: a full pipe is waited on with poll, which
    // also sees ffmpeg end and the viewer ask to leave.
    for (int fd : {video_, audio_, messages_}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    // A pipe that holds a whole frame keeps the context switches down.
    fcntl(video_, F_SETPIPE_SZ, 1 << 21);

    const std::string output = toStandardOutput() ? "pipe:1" : ffmpegOutputFile(output_);
    std::vector<std::string> args = ffmpegArguments(output, width_, height_, rate_, kSoundRateHz);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!toStandardOutput()) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, messageWrite, 2);
    posix_spawn_file_actions_adddup2(&actions, videoRead, 3);
    posix_spawn_file_actions_adddup2(&actions, audioRead, 4);
    // A process group of its own, so that a Ctrl+C at the terminal reaches
    // only this program, which ends the recording the normal way; the
    // signals this program catches or ignores are ffmpeg's own again.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, signal);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    launched_ = true;
    const int spawned = posix_spawnp(&pid_, "ffmpeg", &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    for (int fd : {videoRead, audioRead, messageWrite}) ::close(fd);
    if (spawned != 0) {
        pid_ = -1;
        launched_ = false;
        failed(spawned == ENOENT ? "ffmpeg is not on the PATH"
                                 : std::string("cannot start ffmpeg: ") + std::strerror(spawned));
    }
}

void RecordFrontEnd::onRetrace(Console& console) {
    if (!watching_) return;
    // The sound since the previous retrace goes with the picture taken then;
    // what came before the first picture is not part of the video.
    if (pending_) {
        writeAudio(console.sound());
        writeVideo(frame_.frame);
    }
    console.updatePicture(frame_);
    if (!launched_) launch(console);
    pending_ = true;
    pendingSeen_ = false;
}

void RecordFrontEnd::stop(Console& console) {
    if (ended_) return;
    ended_ = true;
    if (!launched_) {
        const bool removed = removeOutput();
        report_.failed(capture_,
                       std::string("the run ended before the first frame to record") + (removed ? "; removed" : ""));
        return;
    }
    const std::span<const int16_t> sound = console.sound();
    // The last frame's sound goes before its picture, as at every retrace:
    // ffmpeg reads the pipes in turn, waiting on the sound while it lags, so
    // a picture first can fill its pipe for good.
    const bool last = pending_ && pendingSeen_;
    pending_ = false;
    if (frames_ + (last ? 1 : 0) > 0) {
        // The sound of the last frame, then exactly the video's length in all.
        const uint64_t total = samplesForFrames(frames_ + (last ? 1 : 0), rate_, kSoundRateHz);
        const uint64_t room = total > samples_ ? total - samples_ : 0;
        writeAudio(sound.first(std::min<size_t>(sound.size(), size_t(room))));
        if (samples_ < total) {
            const std::vector<int16_t> pad(size_t(total - samples_), sound.empty() ? int16_t(0) : sound.back());
            writeAudio(pad);
        }
    }
    if (last) writeVideo(frame_.frame);
    const int status = endFfmpeg(signalsReceived() ? kFinishAfterSignal : kFinishLimit);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed("ffmpeg did not finish the file");
    if (const std::string why = checkOutput(); !why.empty()) failed(why);
    if (std::string error; !replaced_.temporaryPath().empty() && !replaced_.commit(error)) failed(error);
    recorded();
}

std::string RecordFrontEnd::checkOutput() const {
    // Standard output, a device or a pipe keep nothing to look at.
    if (replaced_.temporaryPath().empty()) return {};
    const int fd = ::open(output_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::string("ffmpeg's file cannot be read: ") + std::strerror(errno);
    unsigned char start[4] = {};
    ssize_t n = 0;
    do n = ::read(fd, start, sizeof start);
    while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n <= 0) return "ffmpeg wrote nothing";
    constexpr unsigned char kEbml[4] = {0x1A, 0x45, 0xDF, 0xA3};
    if (n < 4 || std::memcmp(start, kEbml, 4) != 0) return "ffmpeg wrote no Matroska file";
    return {};
}

void RecordFrontEnd::writeAudio(std::span<const int16_t> samples) {
    if (samples.empty()) return;
    static_assert(std::endian::native == std::endian::little, "s16le samples are written as they are");
    send(audio_, samples.data(), samples.size_bytes());
    samples_ += samples.size();
}

void RecordFrontEnd::writeVideo(const Picture& frame) {
    ++frames_;
    if (frame.width == width_ && frame.height == height_) {
        send(video_, frame.pixels.data(), frame.pixels.size() * sizeof(uint32_t));
        return;
    }
    // Another mode's dot count: scaled to the stream's size (both are 4:3 on screen).
    scaled_.resize(size_t(width_) * size_t(height_));
    for (int y = 0; y < height_; ++y) {
        const int sy = int(int64_t(y) * frame.height / height_);
        for (int x = 0; x < width_; ++x) {
            const int sx = int(int64_t(x) * frame.width / width_);
            scaled_[size_t(y) * size_t(width_) + size_t(x)] =
                frame.pixels[size_t(sy) * size_t(frame.width) + size_t(sx)];
        }
    }
    send(video_, scaled_.data(), scaled_.size() * sizeof(uint32_t));
}

void RecordFrontEnd::send(int fd, const void* data, size_t size) {
    // The pipe is full: wait for ffmpeg to take some, to end, or to have
    // stalled. It says nothing but errors, and one that has said one waits
    // for its inputs to end before it ends itself.
    const auto whileFull = [&](std::chrono::steady_clock::duration waited) {
        readMessages();
        if (ffmpegEnded() || !messageTail_.empty()) failed("ffmpeg stopped reading");
        if (signalsReceived() > 0 && waited > kPatienceAfterSignal)
            failed("ffmpeg was not reading when the run was interrupted");
        if (waited > kStallLimit)
            failed("ffmpeg took nothing for " +
                   std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kStallLimit).count()) + " s");
        pollfd fds[2] = {{fd, POLLOUT, 0}, {messages_, POLLIN, 0}};
        poll(fds, messages_ >= 0 ? 2 : 1, 100);
        return true;
    };
    if (!capture::writeAllWaiting(fd, data, size, whileFull))
        failed(errno == EPIPE ? "ffmpeg stopped reading" : std::strerror(errno));
}

void RecordFrontEnd::readMessages() {
    char buffer[4096];
    while (messages_ >= 0) {
        const ssize_t n = ::read(messages_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return;  // nothing more for now
        if (n == 0) {
            ::close(messages_);
            messages_ = -1;
            return;
        }
        messageTail_.append(buffer, size_t(n));
        if (messageTail_.size() > 8192) messageTail_.erase(0, messageTail_.size() - 4096);
    }
}

bool RecordFrontEnd::ffmpegEnded() {
    if (exitStatus_ >= 0) return true;
    if (pid_ <= 0) return false;
    siginfo_t info{};
    int looked = 0;
    do looked = waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
    while (looked < 0 && errno == EINTR);
    if (looked != 0 || info.si_pid != pid_) return false;
    // Whatever it left behind in its process group goes with it (a program
    // that stands in for ffmpeg and forks), named while the group's leader
    // is not reaped yet, so that the group cannot be another one's.
    kill(-pid_, SIGKILL);
    int wstatus = 0;
    while (waitpid(pid_, &wstatus, 0) < 0 && errno == EINTR) {
    }
    exitStatus_ = wstatus;
    return true;
}

int RecordFrontEnd::endFfmpeg(std::chrono::steady_clock::duration patience) {
    for (int* fd : {&video_, &audio_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    if (pid_ > 0) {
        // ffmpeg ends once both pipes are closed, after it has encoded what
        // it holds: it is waited for while the file grows, and stopped once
        // it has not grown for `patience`.
        const auto start = std::chrono::steady_clock::now();
        auto lastGrowth = start;
        off_t size = -1;
        while (!ffmpegEnded()) {
            const auto now = std::chrono::steady_clock::now();
            struct stat file {};
            if (!replaced_.temporaryPath().empty() && stat(output_.c_str(), &file) == 0 && file.st_size != size) {
                size = file.st_size;
                lastGrowth = now;
            }
            if (now - lastGrowth >= patience || now - start > kFinishCap) break;
            readMessages();
            pollfd fd{messages_, POLLIN, 0};
            poll(&fd, messages_ >= 0 ? 1 : 0, 10);
        }
        if (!ffmpegEnded()) {
            // With whatever it started, which may hold its pipes open.
            kill(-pid_, SIGKILL);
            killed_ = true;
            int wstatus = 0;
            while (waitpid(pid_, &wstatus, 0) < 0 && errno == EINTR) {
            }
            exitStatus_ = wstatus;
        }
        readMessages();
        pid_ = -1;
    }
    if (messages_ >= 0) ::close(messages_);
    messages_ = -1;
    return exitStatus_ < 0 ? 0 : exitStatus_;
}

void RecordFrontEnd::failed(const std::string& why) {
    ended_ = true;
    // One that has just stopped reading is given a moment to say why and end.
    const int status = endFfmpeg(kPatienceAfterSignal);
    std::string reason = why;
    if (launched_) {
        reason += killed_ ? "; ffmpeg was stopped" : "; " + describeStatus(status);
        // ffmpeg's last word says why, as often as not.
        std::string last = messageTail_;
        while (!last.empty() && (last.back() == '\n' || last.back() == '\r')) last.pop_back();
        if (const size_t before = last.find_last_of("\r\n"); before != std::string::npos) last.erase(0, before + 1);
        if (!last.empty()) reason += ": " + last;
    }
    const bool removed = removeOutput();
    progress_.clear();
    report_.failed(capture_, reason + (removed ? "; removed" : ""));
    throw AbortRun{kExitCaptureFailed};
}

void RecordFrontEnd::recorded() {
    progress_.clear();
    if (frames_ == 0) return;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
    const double video = double(frames_) * double(rate_.den) / double(rate_.num);
    std::fprintf(err_, "meridovante: recorded %llu frames, %.2f s of video, %.1fx real time\n",
                 (unsigned long long)frames_, video, wall > 0 ? video / wall : 0.0);
    std::fflush(err_);
}

}  // namespace

std::unique_ptr<FrontEnd> makeRecordFrontEnd(const Options& options, std::FILE* err, CaptureReport& report) {
    return std::make_unique<RecordFrontEnd>(options, err, report);
}

}  // namespace host
