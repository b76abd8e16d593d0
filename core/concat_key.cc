/*
 * Builds the KeyOutOfRange message, which names both values compared and quotes the joined text,
 * first then second, that does not fit.
 */
#include "core/concat_key.h"

#include <string>

namespace catorder {

KeyOutOfRange::KeyOutOfRange(std::int32_t a, std::int32_t b, std::int32_t first,
                             std::int32_t second, int bits)
    : Failure("cannot compare " + std::to_string(a) + " and " + std::to_string(b) + ": '" +
              std::to_string(first) + std::to_string(second) + "' is outside the " +
              std::to_string(bits) + "-bit key range") {}

}  // namespace catorder
