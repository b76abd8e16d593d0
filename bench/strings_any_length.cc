// Baseline for --any-length: what a script does in C++. Each value read as a string token,
// std::sort comparing s + t with t + s, and the texts written back to back. Takes any length but
// arranges non-negative values only; no checks beyond reading the count.

#include <algorithm>
#include <cstddef>
#include <iostream>
#include <string>
#include <vector>

int main() {
  std::ios::sync_with_stdio(false);
  std::size_t count = 0;
  if (!(std::cin >> count)) return 0;
  std::vector<std::string> texts(count);
  for (std::string& text : texts) std::cin >> text;
  std::sort(texts.begin(), texts.end(),
            [](const std::string& s, const std::string& t) { return s + t > t + s; });
  for (const std::string& text : texts) std::cout << text;
  return 0;
}
