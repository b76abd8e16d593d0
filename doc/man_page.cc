// doc: the man pages, written at build time from one template, each program's own paragraphs and
// the option table that --help lists.
//
// Usage: man_page TEMPLATE PARTS PROGRAM VERSION OUTPUT
//
// PARTS is a program's own paragraphs, each after a line ".\" == NAME". The template names them
// as @NAME@; a paragraph named after an option ("--narrow") ends that option's entry instead,
// before its example. @OPTIONS@ stands for the entries of the option table, @PROGRAM@ for the
// program's name, @TITLE@ for it in capitals and @VERSION@ for the version. A marker that names
// nothing, or a paragraph that nothing takes, is an error, so that no text is lost on the way.
#include <cctype>
#include <cstddef>
#include <exception>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/cli/command_line.h"

namespace {

using catorder::OptionEntry;

// A program's own paragraphs by name, and the names that the page has taken so far.
struct Parts {
  std::map<std::string, std::string, std::less<>> text;
  std::set<std::string, std::less<>> taken;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in || !text) throw std::runtime_error("cannot read " + path);
  return text.str();
}

// Drops the blank lines and line breaks at the end of text.
std::string trimmed(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) {
    text.pop_back();
  }
  return text;
}

Parts readParts(const std::string& path) {
  constexpr std::string_view kHeader = ".\\\" == ";
  std::istringstream in(readFile(path));
  Parts parts;
  std::string* current = nullptr;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(kHeader)) {
      const std::string name = line.substr(kHeader.size());
      if (!parts.text.emplace(name, "").second) {
        throw std::runtime_error(path + ": two paragraphs named " += name);
      }
      current = &parts.text[name];
    } else if (current != nullptr) {
      *current += line + '\n';
    } else if (!line.empty() && !line.starts_with(".\\\"")) {
      throw std::runtime_error(path + ": text before the first paragraph's name");
    }
  }
  for (auto& [name, text] : parts.text) text = trimmed(text);
  return parts;
}

// text as roff that shows it as it is: a backslash or a minus sign would otherwise be markup,
// and a line that begins with a dot or an apostrophe a request.
std::string literal(std::string_view text) {
  std::string roff;
  bool lineStart = true;
  for (const char c : text) {
    if (lineStart && (c == '.' || c == '\'')) roff += "\\&";
    if (c == '\\') {
      roff += "\\e";
    } else if (c == '-') {
      roff += "\\-";
    } else {
      roff += c;
    }
    lineStart = c == '\n';
  }
  return roff;
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

// One entry of OPTIONS: the option, its text, the program's own sentences on it and its example.
std::string optionEntry(const OptionEntry& entry, std::string_view program, Parts& parts) {
  if (entry.manText.empty()) {
    throw std::runtime_error("--" + std::string(entry.name) + " has no text for the man page");
  }
  std::string name = literal("--" + std::string(entry.name));
  if (entry.shortName != '\0')
    name = literal(std::string("-") + entry.shortName) + " \", \" " + name;
  std::string roff = ".TP\n";
  roff += entry.valueName.empty() ? (entry.shortName != '\0' ? ".BR " : ".B ") + name + "\n"
                                  : ".BI " + name + "= " + std::string(entry.valueName) + "\n";
  roff += std::string(entry.manText) + "\n";
  const std::string note = "--" + std::string(entry.name);
  if (const auto own = parts.text.find(note); own != parts.text.end()) {
    roff += own->second + "\n";
    parts.taken.insert(note);
  }
  if (!entry.example.empty()) {
    roff += ".RS\n.PP\n.EX\n";
    roff += literal(replaceAll(std::string(entry.example), "@PROGRAM@", program)) + "\n";
    roff += ".EE\n.RE\n";
  }
  return roff;
}

std::string optionEntries(std::string_view program, Parts& parts) {
  std::string roff;
  for (const auto table : {catorder::kProgramOptions, catorder::kHelpAndVersion}) {
    for (const OptionEntry& entry : table) roff += optionEntry(entry, program, parts);
  }
  if (!roff.empty()) roff.pop_back();  // the marker's own line ends the last line
  return roff;
}

struct Page {
  std::string program;
  std::string version;
  Parts parts;
};

bool isMarkerName(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '-') return false;
  }
  return true;
}

std::string expanded(std::string_view text, Page& page, int depth = 0);

std::string markerText(std::string_view name, Page& page, int depth) {
  if (name == "PROGRAM") return page.program;
  if (name == "VERSION") return page.version;
  if (name == "TITLE") {
    std::string title = page.program;
    for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return title;
  }
  if (name == "OPTIONS") return expanded(optionEntries(page.program, page.parts), page, depth + 1);
  const auto part = page.parts.text.find(name);
  if (name.starts_with("--") || part == page.parts.text.end()) {
    throw std::runtime_error("@" + std::string(name) + "@ names nothing");
  }
  page.parts.taken.insert(part->first);
  return expanded(part->second, page, depth + 1);
}

// text with every @NAME@ replaced by what it names, itself expanded.
std::string expanded(std::string_view text, Page& page, int depth) {
  if (depth > 4) throw std::runtime_error("the paragraphs name each other in a circle");
  std::string out;
  std::size_t done = 0;
  for (std::size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', at)) {
    const std::size_t end = text.find('@', at + 1);
    if (end == std::string_view::npos) break;
    const std::string_view name = text.substr(at + 1, end - at - 1);
    if (!isMarkerName(name)) {
      ++at;  // a lone @ is text
      continue;
    }
    out += text.substr(done, at - done);
    out += markerText(name, page, depth);
    done = at = end + 1;
  }
  out += text.substr(done);
  return out;
}

void writePage(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  const std::span<char*> args(argv, static_cast<std::size_t>(argc));
  if (args.size() != 6) {
    std::cerr << "usage: man_page TEMPLATE PARTS PROGRAM VERSION OUTPUT\n";
    return 2;
  }
  try {
    Page page{.program = args[3], .version = args[4], .parts = readParts(args[2])};
    std::string text = trimmed(expanded(readFile(args[1]), page)) + "\n";
    for (const auto& [name, paragraph] : page.parts.text) {
      if (!page.parts.taken.contains(name)) {
        throw std::runtime_error(std::string(args[2]) + ": nothing takes the paragraph " + name);
      }
    }
    writePage(args[5], text);
  } catch (const std::exception& error) {
    std::cerr << "man_page: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
