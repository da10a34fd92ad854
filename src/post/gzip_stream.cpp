#include "post/gzip_stream.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>

#include "runtime/cpu_load.h"
#include "runtime/element_loop_threads.h"
#include "runtime/team.h"
#include "runtime/thread_ceiling.h"

namespace zelk::gid {

namespace {

constexpr std::size_t kWindow = std::size_t(32) << 10;
constexpr int kLevel = 1;
// zlib's gzip header at level 1 on Unix: no name, mtime 0, XFL 4, OS 3.
constexpr unsigned char kHeader[10] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 4, 3};

// Every processor this process may use (at most 16), busy or not: a block
// goes to whichever thread runs. ZELK_ELEMENT_THREADS, when set, as for the
// element loops.
int deflateThreads() {
  if (const int forced = forcedElementThreads(); forced > 0) return forced;
  return rt::withinCeiling(std::min(rt::sampleCpuLoad(1, 0).cpus, 16), rt::Pool::plain);
}

}  // namespace

struct GzipStream::Block {
  std::size_t from = 0, size = 0, dict = 0;  // in in_; dict bytes before `from`
  int flush = Z_SYNC_FLUSH;
  std::vector<unsigned char> out;
  std::size_t outSize = 0;
  unsigned long crc = 0;
  bool ok = false;
};

struct GzipStream::Deflater {
  z_stream z{};
  bool ready = false;
  Deflater() { ready = deflateInit2(&z, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK; }
  ~Deflater() {
    if (ready) deflateEnd(&z);
  }

  void run(const unsigned char* in, Block& b) {
    b.ok = false;
    b.outSize = 0;
    if (!ready || deflateReset(&z) != Z_OK) return;
    if (b.dict > 0 && deflateSetDictionary(&z, in + b.from - b.dict, static_cast<uInt>(b.dict)) != Z_OK)
      return;
    z.next_in = const_cast<unsigned char*>(in + b.from);
    z.avail_in = static_cast<uInt>(b.size);
    for (;;) {
      z.next_out = b.out.data() + b.outSize;
      z.avail_out = static_cast<uInt>(b.out.size() - b.outSize);
      const int rc = deflate(&z, b.flush);
      b.outSize = b.out.size() - z.avail_out;
      if (rc == Z_STREAM_ERROR) return;
      // Done when the input is in and the flush's last bytes are out (a
      // full output buffer may hold back more).
      if (b.flush == Z_FINISH ? rc == Z_STREAM_END : z.avail_in == 0 && z.avail_out > 0) break;
      if (rc == Z_BUF_ERROR && z.avail_out > 0) return;  // stuck with room to spare
      b.out.resize(b.out.size() + b.out.size() / 2 + 64);
    }
    b.crc = crc32(0, in + b.from, static_cast<uInt>(b.size));
    b.ok = true;
  }
};

GzipStream::GzipStream(std::FILE* out, int threads)
    : out_(out), threads_(threads), crc_(crc32(0, nullptr, 0)) {}

GzipStream::~GzipStream() = default;

void GzipStream::put(const void* p, std::size_t n) {
  if (!failed_ && n > 0 && std::fwrite(p, 1, n, out_) != n) failed_ = true;
}

bool GzipStream::write(const void* data, std::size_t n) {
  if (n == 0 || failed_) return !failed_;
  memberToEnd_ = true;
  in_.append(static_cast<const char*>(data), n);
  if (in_.size() - dict_ >= kBatchBlocks * kBlock) deflateWaiting(false, Z_SYNC_FLUSH);
  return !failed_;
}

bool GzipStream::syncFlush() {
  if (!failed_ && in_.size() > dict_) deflateWaiting(true, Z_SYNC_FLUSH);
  return !failed_;
}

bool GzipStream::endMember() {
  if (!failed_ && memberToEnd_) deflateWaiting(true, Z_FINISH);
  return !failed_;
}

// Deflates the whole blocks waiting, and with `whole` the rest as a last
// block ended by lastFlush (Z_FINISH: the member's trailer follows).
void GzipStream::deflateWaiting(bool whole, int lastFlush) {
  const std::size_t end = in_.size();
  std::size_t n = 0;
  for (std::size_t at = dict_; at < end || (whole && lastFlush == Z_FINISH && n == 0);) {
    const std::size_t size = std::min(kBlock, end - at);
    if (size < kBlock && !whole) break;
    if (blocks_.size() <= n) blocks_.emplace_back();
    Block& b = blocks_[n++];
    b.from = at;
    b.size = size;
    b.dict = std::min(at, kWindow);
    b.flush = Z_SYNC_FLUSH;
    at += size;
  }
  if (n == 0) return;
  if (whole) blocks_[n - 1].flush = lastFlush;

  int threads = threads_ > 0 ? threads_ : deflateThreads();
  threads = std::clamp(threads, 1, static_cast<int>(n));
  while (static_cast<int>(deflaters_.size()) < threads) deflaters_.push_back(std::make_unique<Deflater>());
  // Room for the worst case: the threads allocate nothing.
  const uLong bound = deflateBound(&deflaters_[0]->z, kBlock) + 64;
  for (std::size_t k = 0; k < n; ++k)
    if (blocks_[k].out.size() < bound) blocks_[k].out.resize(bound);
  const auto* in = reinterpret_cast<const unsigned char*>(in_.data());
  std::atomic<std::size_t> next{0};
  rt::runOnTeam(threads, [&](int member, int) {
    Deflater& d = *deflaters_[static_cast<std::size_t>(member)];
    for (std::size_t k = next++; k < n; k = next++) {
      try {
        d.run(in, blocks_[k]);
      } catch (...) {  // no memory to grow an output buffer
        blocks_[k].ok = false;
      }
    }
  });

  for (std::size_t k = 0; k < n && !failed_; ++k) {
    const Block& b = blocks_[k];
    if (!b.ok) {
      failed_ = true;
      break;
    }
    if (!headerOut_) put(kHeader, sizeof kHeader);
    headerOut_ = true;
    put(b.out.data(), b.outSize);
    crc_ = crc32_combine(crc_, b.crc, static_cast<z_off_t>(b.size));
    size_ += b.size;
  }
  const std::size_t done = blocks_[n - 1].from + blocks_[n - 1].size;
  if (blocks_[n - 1].flush == Z_FINISH) {
    unsigned char trailer[8];
    for (int i = 0; i < 4; ++i) {
      trailer[i] = static_cast<unsigned char>(crc_ >> (8 * i));
      trailer[4 + i] = static_cast<unsigned char>(size_ >> (8 * i));  // the size modulo 2^32
    }
    put(trailer, sizeof trailer);
    in_.clear();
    dict_ = 0;
    crc_ = crc32(0, nullptr, 0);
    size_ = 0;
    headerOut_ = false;
    memberToEnd_ = false;
    return;
  }
  const std::size_t keep = std::min(done, kWindow);
  in_.erase(0, done - keep);
  dict_ = keep;
}

}  // namespace zelk::gid
