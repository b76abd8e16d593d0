#ifndef CATORDER_PIVOTCAT_STEP_LIST_H_
#define CATORDER_PIVOTCAT_STEP_LIST_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace catorder {

// A list of 32-bit values held as they come, each block of kBlock values in 16-bit steps from
// the value before it where every step of the block fits, else as the values themselves. Neighbours
// in a list in written order (one sorted before) lie close in value: ten million nine-digit values
// take some 2 bytes a value rather than 4, and so half the fresh pages, whose faults cost a
// process filling them on one thread about as much as the text's layout. Holds the least and the
// greatest value too, found in the same look at each block.
class StepList {
 public:
  static constexpr std::size_t kBlock = 32;

  // Room for `room` values: 4 bytes a value of address space, of which only what the blocks fill
  // is mapped, a step at a time ahead of them. wideLanes false keeps to the code for processors
  // without AVX-512 where this one has it. Throws std::bad_alloc.
  explicit StepList(std::size_t room, bool wideLanes = true);

  // REQUIRES: size() + values.size() <= the room.
  void append(std::span<const std::int32_t> values);

  [[nodiscard]] std::size_t size() const { return blocks_ * kBlock + pendingSize_; }
  // 0 for an empty list.
  [[nodiscard]] std::int32_t low() const { return low_; }
  [[nodiscard]] std::int32_t high() const { return high_; }
  // The bytes that the whole blocks take.
  [[nodiscard]] std::size_t bytes() const { return used_; }

  // Hands the values over in order, in runs of up to kRunValues (each but the last whole):
  // visit(std::span<const std::int32_t> run, bool last). Throws what visit throws.
  static constexpr std::size_t kRunValues = std::size_t{1} << 12;
  template <class Visit>
  void forEachRun(Visit&& visit) const;

 private:
  // Takes the values' least and greatest into low_ and high_.
  void noteExtremes(std::span<const std::int32_t> values);
  // Encodes `blocks` whole blocks from values on.
  void encode(const std::int32_t* values, std::size_t blocks);
  // Where the decoding of the blocks has come: the next block, its first byte, and the value
  // before it, which its steps go from.
  struct Cursor {
    std::size_t block = 0;
    std::size_t byte = 0;
    std::uint32_t last = 0;
  };
  // Decodes `blocks` blocks from the cursor on into out, and moves the cursor past them.
  void decode(Cursor& at, std::size_t blocks, std::int32_t* out) const;

  std::unique_ptr<std::byte[]> bytes_;
  std::size_t room_;
  bool wideLanes_;
  std::size_t used_ = 0;    // bytes of the blocks
  std::size_t mapped_ = 0;  // bytes mapped ahead
  std::size_t blocks_ = 0;
  std::vector<std::uint64_t> valueBlocks_;  // bit b: block b holds the values themselves
  std::uint32_t last_ = 0;  // the last value of the blocks, which the next steps from
  std::array<std::int32_t, kBlock> pending_{};  // the values after the last whole block
  std::size_t pendingSize_ = 0;
  std::int32_t low_ = 0;
  std::int32_t high_ = 0;
};

template <class Visit>
void StepList::forEachRun(Visit&& visit) const {
  const auto run = std::make_unique_for_overwrite<std::int32_t[]>(kRunValues);
  constexpr std::size_t kRunBlocks = kRunValues / kBlock;
  Cursor at;
  std::size_t held = 0;  // the values of run, once it takes the list's last whole blocks
  while (at.block < blocks_) {
    const std::size_t blocks = std::min(kRunBlocks, blocks_ - at.block);
    decode(at, blocks, run.get());
    held = blocks * kBlock;
    if (at.block == blocks_) break;
    visit(std::span<const std::int32_t>(run.get(), held), false);
  }
  // The values after the last whole block go with them where the run has room.
  if (held + pendingSize_ > kRunValues) {
    visit(std::span<const std::int32_t>(run.get(), held), false);
    held = 0;
  }
  std::copy_n(pending_.data(), pendingSize_, run.get() + held);
  held += pendingSize_;
  if (held > 0) visit(std::span<const std::int32_t>(run.get(), held), true);
}

}  // namespace catorder

#endif  // CATORDER_PIVOTCAT_STEP_LIST_H_
