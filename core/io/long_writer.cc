// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/long_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "core/io/fd_io.h"

namespace catorder {
namespace {

constexpr std::size_t kBufferSize = std::size_t{64} * 1024;

// Collects text in one buffer and writes it out whenever the buffer is full.
class Output {
 public:
  explicit Output(int fd) : fd_(fd), buffer_(std::make_unique<char[]>(kBufferSize)) {}

  void add(std::string_view text) {
    while (!text.empty()) {
      if (used_ == kBufferSize) flush();
      const std::size_t part = std::min(text.size(), kBufferSize - used_);
      std::memcpy(buffer_.get() + used_, text.data(), part);
      used_ += part;
      text.remove_prefix(part);
    }
  }

  void flush() {
    writeAll(fd_, std::string_view(buffer_.get(), used_));
    used_ = 0;
  }

 private:
  int fd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

}  // namespace

void writeLongValues(int fd, const LongList& list, bool newline) {
  Output out(fd);
  for (const LongValue& value : list.values()) {
    if (value.negative()) out.add("-");
    out.add(list.digits(value));
  }
  if (newline) out.add("\n");
  out.flush();
}

}  // namespace catorder
