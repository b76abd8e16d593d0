// core/order: the order of the values, which of two is written first, in every width and form.
#include "core/order/concat_key.h"

#include <string>

namespace catorder {

KeyOutOfRange::KeyOutOfRange(std::int32_t a, std::int32_t b, std::int32_t first,
                             std::int32_t second, int bits)
    : Failure("cannot compare " + std::to_string(a) + " and " + std::to_string(b) + ": '" +
              std::to_string(first) + std::to_string(second) + "' is outside the " +
              std::to_string(bits) + "-bit key range (leave out --narrow)") {}

namespace concat_key_detail {

template <std::signed_integral Key>
bool lessChecked(std::int32_t a, std::int32_t b) {
  const auto ua = static_cast<std::uint32_t>(a);
  const auto ub = static_cast<std::uint32_t>(b);
  // Both values in [0, 2^30): each product is below 2^30 * 10^10 < 2^64, so nothing wraps.
  if (((ua | ub) >> 30) == 0) {
    const std::uint64_t keyOne = ua * scale(ub) + ub;
    const std::uint64_t keyTwo = ub * scale(ua) + ua;
    // kMax is all ones, so the OR of the keys exceeds it exactly when one of them does.
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<Key>::max());
    if ((keyOne | keyTwo) <= kMax) return keyOne < keyTwo;
  }
  constexpr int kBits = std::numeric_limits<Key>::digits + 1;
  const std::optional<Key> keyOne = concatKey<Key>(a, b);
  if (!keyOne) throw KeyOutOfRange(a, b, a, b, kBits);
  const std::optional<Key> keyTwo = concatKey<Key>(b, a);
  if (!keyTwo) throw KeyOutOfRange(a, b, b, a, kBits);
  return *keyOne < *keyTwo;
}

template bool lessChecked<Key64>(std::int32_t a, std::int32_t b);
template bool lessChecked<Key32>(std::int32_t a, std::int32_t b);

}  // namespace concat_key_detail
}  // namespace catorder
