#pragma once
// The icon loader's work on each group, apart from reading the file's structure (SpriteFile.cpp):
// a group's frames are planned in file order and then decoded and packed into the group's one
// stream block, on worker threads while the file is read. Used by the loader only.

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "data/ReadReport.h"
#include "data/SpriteFile.h"
#include "data/SpriteRle.h"

namespace vud::loader {

// Frames of one group with the same problem share one report line: the first frame's details and
// how many later frames had it too.
class FrameIssue {
public:
    // Kept: the frame of the lowest index, whatever order the frames are added in.
    void add(int frame, std::uint64_t wordAt, std::string detail) {
        if (count_++ > 0 && frame >= frame_) return;
        frame_ = frame;
        wordAt_ = wordAt;
        detail_ = std::move(detail);
    }
    void report(ReadReport* report, const SpriteGroup& group, std::uint64_t dataFileOffset) const {
        if (!report || count_ == 0) return;
        std::string message = "group " + std::to_string(group.index) + " frame " +
                              std::to_string(frame_) + ": " + detail_;
        if (count_ > 1)
            message += " (" + std::to_string(count_ - 1) + " later frames of the group likewise)";
        report->add(ReadIssueKind::OutsideData, dataFileOffset + 2 * wordAt_, std::move(message));
    }

private:
    int count_ = 0;
    int frame_ = 0;
    std::uint64_t wordAt_ = 0;
    std::string detail_;
};

// Puts a group's streams into one block: each frame's pixel stream is packed straight into the
// block, its opacity stream copied after it, each followed by its padding. The block is reserved
// for the most its frames could take, which is memory only when it is written, and cut to what
// they took at the end.
class StreamBlockBuilder {
public:
    StreamBlockBuilder(int width, int height)
        : pixelRoom_(SpriteFramePacker::PixelRoom(width, height)),
          // The pixel stream with what the packer may write past it, the opacity stream, both
          // paddings, and a byte to keep the next pixel stream at an even offset.
          frameRoom_(2 * pixelRoom_ + pixelRoom_ + 3 * kPackedStreamPadding + 1) {}
    ~StreamBlockBuilder() { std::free(block_); }
    StreamBlockBuilder(const StreamBlockBuilder&) = delete;
    StreamBlockBuilder& operator=(const StreamBlockBuilder&) = delete;

    // Makes room for `frames` more frames unless there is room for one already.
    void Reserve(std::size_t frames) {
        if (capacity_ - used_ >= frameRoom_) return;
        const std::size_t capacity = used_ + std::max<std::size_t>(frames, 1) * frameRoom_;
        void* grown = std::realloc(block_, capacity);
        if (!grown) throw std::bad_alloc();
        block_ = static_cast<std::uint8_t*>(grown);
        capacity_ = capacity;
    }
    // Where the next frame's pixel stream goes (PixelRoom units).
    std::uint16_t* PixelsAt() { return reinterpret_cast<std::uint16_t*>(block_ + used_); }
    // The frame's pixel stream has been packed at PixelsAt(): adds its padding and the opacity
    // stream with its padding.
    void Add(SpriteFrame* frame, std::size_t pixelWords, const std::uint8_t* alpha,
             std::size_t alphaBytes) {
        std::uint8_t* at = block_ + used_;
        std::fill_n(at + 2 * pixelWords, 2 * kPackedStreamPadding, std::uint8_t{0});
        const std::size_t alphaAt = 2 * (pixelWords + kPackedStreamPadding);
        std::memcpy(at + alphaAt, alpha, alphaBytes);
        std::fill_n(at + alphaAt + alphaBytes, kPackedStreamPadding, std::uint8_t{0});
        frames_.push_back({frame, used_, used_ + alphaAt});
        frame->packedPixelWords = static_cast<std::int32_t>(pixelWords);
        frame->packedAlphaBytes = static_cast<std::int32_t>(alphaBytes);
        used_ += (alphaAt + alphaBytes + kPackedStreamPadding + 1) & ~std::size_t{1};
    }
    // Cuts the block to what the frames took, hands it to the group and points the frames at
    // their streams.
    void Finish(SpriteGroup& group) {
        if (frames_.empty()) return;
        if (void* cut = std::realloc(block_, used_)) block_ = static_cast<std::uint8_t*>(cut);
        for (const Placed& p : frames_) {
            p.frame->packedPixels =
                PackedStream<std::uint16_t>(reinterpret_cast<std::uint16_t*>(block_ + p.pixelsAt));
            p.frame->packedAlpha = PackedStream<std::uint8_t>(block_ + p.alphaAt);
        }
        group.streamBlocks.emplace_back(block_);
        block_ = nullptr;
    }

private:
    struct Placed {
        SpriteFrame* frame;
        std::size_t pixelsAt, alphaAt;
    };
    std::size_t pixelRoom_, frameRoom_;
    std::uint8_t* block_ = nullptr;
    std::size_t capacity_ = 0, used_ = 0;
    std::vector<Placed> frames_;
};

// One group's frames, built in two steps. Plan, in file order: creates the frames and decides
// which are decoded (those wholly in the data, within the size limit and the file's pixel
// budget). Pack, on any thread: decodes and packs those frames into the group's block. What a
// group gets and reports does not depend on when or where Pack runs.
class GroupFrames {
public:
    void Plan(SpriteGroup& group, std::size_t dataWords, std::span<const std::int32_t> offsets,
              ReadReport* report, std::uint64_t dataFileOffset, std::int64_t* pixelBudget) {
        const int width = group.width;
        const int height = group.height;
        // A row costs its header, end mark and control units whatever its width: narrow rows
        // are charged as kMinSpriteRowCharge pixels.
        const std::int64_t charge = std::int64_t{std::max(width, kMinSpriteRowCharge)} * height;
        const bool tooLarge = width > kMaxSpriteSide || height > kMaxSpriteSide;
        if (tooLarge && report && group.frameCount > 0)
            report->add(ReadIssueKind::OutsideData, dataFileOffset,
                        "group " + std::to_string(group.index) + ": frames of " +
                            std::to_string(width) + "x" + std::to_string(height) +
                            " pixels are too large; they are left empty");
        for (int i = 0; i < group.frameCount; ++i) {
            SpriteFrame* frame = AppendSpriteFrame(group, std::make_unique<SpriteFrame>());
            frame->width = width;
            frame->height = height;
            // Frames that keep no streams draw nothing: too large, of no rows (nothing to read,
            // whatever the offset says), or not wholly in the data.
            if (tooLarge || height == 0) continue;
            // A missing offset: the file ended early, which the loader reports.
            if (static_cast<std::size_t>(i) >= offsets.size()) continue;
            const std::int32_t offset = offsets[i];
            if (offset < 0 || static_cast<std::size_t>(offset) >= dataWords) {
                badOffset_.add(i, 0,
                               "offset " + std::to_string(offset) + " is outside the data of " +
                                   std::to_string(dataWords) + " words; the frame is left empty");
                continue;
            }
            const std::size_t start = static_cast<std::size_t>(offset);
            // Every row takes at least its row word and its end word.
            if (dataWords - start < 2 * static_cast<std::size_t>(height)) {
                dataEnded_.add(i, dataWords,
                               "the frame runs past the end of the group's data; it is left "
                               "empty");
                continue;
            }
            if (pixelBudget) {
                if (*pixelBudget < charge) {
                    overBudget_.add(i, 0,
                                    "the file holds more pixels than can be kept; this frame is "
                                    "left empty");
                    continue;
                }
                *pixelBudget -= charge;
            }
            decoded_.push_back({frame, i, start});
        }
    }

    // Pixels of the frames Plan chose: the work Pack has to do.
    std::int64_t PlannedPixels(const SpriteGroup& group) const {
        return static_cast<std::int64_t>(decoded_.size()) * group.width * group.height;
    }

    void Pack(SpriteGroup& group, std::span<const std::uint16_t> data) {
        if (decoded_.empty()) return;
        const int width = group.width;
        const int height = group.height;
        SpriteFramePacker packer;
        StreamBlockBuilder block(width, height);
        block.Reserve(decoded_.size());
        for (const Decoded& d : decoded_) {
            std::size_t pixelWords = 0, alphaBytes = 0;
            const SpriteDecodeResult r = packer.PackInto(data.subspan(d.start), width, height,
                                                         block.PixelsAt(), pixelWords, alphaBytes);
            if (r.dataEnded) {
                dataEnded_.add(d.index, d.start + r.dataEndedAt,
                               "the frame runs past the end of the group's data after " +
                                   std::to_string(r.rowsDone) + " rows; it is left empty");
                continue;
            }
            if (r.runPastRow)
                runPastRow_.add(d.index, d.start + r.runPastRowAt,
                                "a run reaches past the end of its row; it was cut off");
            block.Add(d.frame, pixelWords, packer.alpha(), alphaBytes);
        }
        block.Finish(group);
        decoded_ = {};
    }

    // One line per kind of problem.
    void Report(ReadReport* report, const SpriteGroup& group, std::uint64_t dataFileOffset) const {
        for (const FrameIssue* issue : {&badOffset_, &dataEnded_, &runPastRow_, &overBudget_})
            issue->report(report, group, dataFileOffset);
    }

private:
    struct Decoded {
        SpriteFrame* frame;
        int index;
        std::size_t start;  // the frame's first word in the data
    };
    std::vector<Decoded> decoded_;
    FrameIssue overBudget_, badOffset_, dataEnded_, runPastRow_;
};

// One group on its way through the loader: its data, what was planned for its frames, and its
// report lines, kept apart until every group is done.
struct GroupJob {
    SpriteGroup* group = nullptr;
    std::unique_ptr<std::uint16_t[]> data;
    std::size_t capacity = 0;  // words data has room for
    std::size_t words = 0;     // words read into data
    std::uint64_t dataAt = 0;  // file position of data[0]
    GroupFrames frames;
    ReadReport report;
    std::exception_ptr error;
};

// Packs the groups' frames while this thread reads the file: on up to threads - 1 workers and on
// this thread whenever enough groups wait. Groups are read and planned here in file order; their
// report lines are added in file order by Finish, so that what is loaded and reported is the same
// whatever the number of threads. At most `threads` groups wait at a time, which bounds the data
// held besides the packed streams. With automatic threads, workers start only once the planned
// work is worth a thread.
class GroupPipeline {
public:
    explicit GroupPipeline(int threads)
        : automatic_(threads <= 0), threads_(threads > 0 ? threads : AutomaticThreads()) {}
    ~GroupPipeline() { StopWorkers(); }
    GroupPipeline(const GroupPipeline&) = delete;
    GroupPipeline& operator=(const GroupPipeline&) = delete;

    // A new job for the group, kept until Finish.
    GroupJob& NewJob(SpriteGroup* group) {
        jobs_.push_back(std::make_unique<GroupJob>());
        GroupJob& job = *jobs_.back();
        job.group = group;
        return job;
    }
    // Gives the job room for `words` words of data, in a buffer a finished job gave back when
    // there is one.
    void GiveDataRoom(GroupJob& job, std::size_t words) {
        {
            std::lock_guard lock(mutex_);
            if (!spare_.empty()) {
                job.data = std::move(spare_.back().data);
                job.capacity = spare_.back().capacity;
                spare_.pop_back();
            }
        }
        if (job.capacity < words) {
            job.data = std::make_unique_for_overwrite<std::uint16_t[]>(words);
            job.capacity = words;
        }
    }

    // Queues the planned job; packs waiting jobs here while too many wait.
    void Submit(GroupJob& job) {
        planned_ += job.frames.PlannedPixels(*job.group);
        if (threads_ > 1 && !started_ && (!automatic_ || planned_ >= kThreadedPixels)) {
            started_ = true;
            try {
                for (int i = 1; i < threads_; ++i) workers_.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                // No more threads to be had: the workers there are, or this thread, pack.
            }
        }
        // Jobs that may wait: one per thread packing.
        const std::size_t mayWait = workers_.empty() ? 0 : workers_.size() + 1;
        GroupJob* mine = nullptr;
        {
            std::lock_guard lock(mutex_);
            waiting_.push_back(&job);
            if (waiting_.size() > mayWait) {
                mine = waiting_.front();
                waiting_.pop_front();
            }
        }
        if (mine)
            Run(*mine);
        else
            wake_.notify_one();
    }

    // Packs what still waits, ends the workers and adds every group's report lines in file
    // order. Rethrows the first error a group's packing raised.
    void Finish(ReadReport& report) {
        for (;;) {
            GroupJob* mine = nullptr;
            {
                std::lock_guard lock(mutex_);
                if (waiting_.empty()) break;
                mine = waiting_.front();
                waiting_.pop_front();
            }
            Run(*mine);
        }
        StopWorkers();
        for (const auto& job : jobs_) {
            if (job->error) std::rethrow_exception(job->error);
            for (ReadIssue& issue : job->report.issues) report.issues.push_back(std::move(issue));
        }
    }

private:
    // Planned pixels from which a worker pays for its start (about a millisecond of packing).
    static constexpr std::int64_t kThreadedPixels = std::int64_t{1} << 18;

    static int AutomaticThreads() {
        const unsigned cores = std::thread::hardware_concurrency();
        return static_cast<int>(std::clamp(cores, 1u, 4u));
    }

    void Run(GroupJob& job) {
        try {
            job.frames.Pack(*job.group, std::span<const std::uint16_t>(job.data.get(), job.words));
            job.frames.Report(&job.report, *job.group, job.dataAt);
        } catch (...) {
            job.error = std::current_exception();
        }
        std::lock_guard lock(mutex_);
        spare_.push_back({std::move(job.data), job.capacity});
        job.capacity = 0;
    }

    void Work() {
        for (;;) {
            GroupJob* job = nullptr;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !waiting_.empty() || stopping_; });
                if (waiting_.empty()) return;
                job = waiting_.front();
                waiting_.pop_front();
            }
            Run(*job);
        }
    }

    // Workers finish the jobs that wait, then end.
    void StopWorkers() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : workers_) t.join();
        workers_.clear();
    }

    struct Spare {
        std::unique_ptr<std::uint16_t[]> data;
        std::size_t capacity;
    };
    const bool automatic_;
    const int threads_;
    std::int64_t planned_ = 0;
    bool started_ = false;  // whether workers were started
    std::vector<std::unique_ptr<GroupJob>> jobs_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<GroupJob*> waiting_;  // guarded by mutex_
    std::vector<Spare> spare_;       // guarded by mutex_
    bool stopping_ = false;          // guarded by mutex_
};

}  // namespace vud::loader
