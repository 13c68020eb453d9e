// The parser of layout descriptions.
#include "ObjectDescription.h"

#include <cctype>
#include <charconv>

#include "Exception.h"

namespace {

// A recursive-descent parser over one view of the text with one read position. Each reader skips
// leading white space itself, and every error throws through Fail with the current line. text_
// must outlive the parser.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // The text must hold exactly one object; anything but white space after its 'end' is an error.
  ObjectDescription Document() {
    ObjectDescription root = Object();
    SkipSpace();
    if (position_ != text_.size()) Fail("text after the last 'end'");
    return root;
  }

 private:
  // After the header, each word decides what follows: 'end' closes the object, 'object' starts a
  // nested one, and anything else is a property name.
  ObjectDescription Object() {
    ExpectWord("object");
    ObjectDescription object;
    object.name = Identifier();
    SkipSpace();
    Expect(':');
    object.className = Identifier();
    for (;;) {
      const std::string word = Identifier();
      if (word == "end") return object;
      if (word == "object") {
        // Identifier leaves the position just past the word, so stepping back by its length lets
        // the nested Object() read 'object' again through ExpectWord.
        position_ -= word.size();
        object.children.push_back(Object());
        continue;
      }
      std::string name = word;
      // Peek skips no space, so a dot must follow the name directly: "Font .Style" fails at
      // Expect('='). After the dot, Identifier skips space, so "Font. Style" passes.
      while (Peek() == '.') {
        ++position_;
        name += '.';
        name += Identifier();
      }
      SkipSpace();
      Expect('=');
      object.properties.emplace_back(std::move(name), Value());
    }
  }

  // The first character picks the kind: ' or # a string, [ a set, - or a digit an integer,
  // anything else an identifier.
  PropertyValue Value() {
    SkipSpace();
    const char next = Peek();
    if (next == '\'' || next == '#') return PropertyValue::String(String());
    if (next == '[') return PropertyValue::Set(Set());
    if (next == '-' || std::isdigit(static_cast<unsigned char>(next))) return PropertyValue::Integer(Integer());
    return PropertyValue::Identifier(Identifier());
  }

  // Joins quoted runs and #codes until some other character comes. Peek skips no space, so pieces
  // must touch: 'It''s'#65 gives It's followed by the byte 65.
  std::string String() {
    std::string value;
    for (;;) {
      const char next = Peek();
      if (next == '\'') {
        ++position_;
        for (;;) {
          // A string may not run past the end of its line.
          if (position_ >= text_.size() || text_[position_] == '\n') Fail("unterminated string");
          const char c = text_[position_++];
          if (c != '\'') {
            value += c;
          } else if (Peek() == '\'') {
            value += '\'';
            ++position_;
          } else {
            break;
          }
        }
      } else if (next == '#') {
        ++position_;
        const std::int64_t code = Integer();
        // The code becomes a single byte; #-1 and #256 fail.
        if (code < 0 || code > 255) Fail("character code out of range");
        value += static_cast<char>(code);
      } else {
        return value;
      }
    }
  }

  // "[]" gives no members. Otherwise identifiers are separated by commas; a trailing comma fails
  // in Identifier.
  std::vector<std::string> Set() {
    Expect('[');
    std::vector<std::string> members;
    SkipSpace();
    if (Peek() == ']') {
      ++position_;
      return members;
    }
    for (;;) {
      members.push_back(Identifier());
      SkipSpace();
      if (Peek() == ']') {
        ++position_;
        return members;
      }
      Expect(',');
    }
  }

  // from_chars takes an optional minus and decimal digits only. A leading '+' and a value beyond
  // int64 both fail as "number expected".
  std::int64_t Integer() {
    SkipSpace();
    const char* begin = text_.data() + position_;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(begin, text_.data() + text_.size(), value);
    if (error != std::errc()) Fail("number expected");
    position_ += static_cast<std::size_t>(end - begin);
    return value;
  }

  std::string Identifier() {
    SkipSpace();
    const std::size_t start = position_;
    while (position_ < text_.size() &&
           (std::isalnum(static_cast<unsigned char>(text_[position_])) || text_[position_] == '_')) {
      ++position_;
    }
    // Identifiers are letters, digits and underscores, not starting with a digit and never empty.
    if (position_ == start || std::isdigit(static_cast<unsigned char>(text_[start]))) Fail("identifier expected");
    return std::string(text_.substr(start, position_ - start));
  }

  void ExpectWord(std::string_view word) {
    if (Identifier() != word) Fail("'" + std::string(word) + "' expected");
  }

  void Expect(char c) {
    SkipSpace();
    if (Peek() != c) Fail(std::string("'") + c + "' expected");
    ++position_;
  }

  // Past the end it answers '\0', which matches no expected character, so callers need no bounds
  // check.
  char Peek() const { return position_ < text_.size() ? text_[position_] : '\0'; }

  void SkipSpace() {
    while (position_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[position_]))) ++position_;
  }

  [[noreturn]] void Fail(const std::string& what) const {
    std::size_t line = 1;
    // The line is one plus the newlines before the read position.
    for (std::size_t i = 0; i < position_ && i < text_.size(); ++i) line += text_[i] == '\n';
    throw Exception(AnsiString("Error reading form description, line " + std::to_string(line) + ": " + what));
  }

  std::string_view text_;
  std::size_t position_ = 0;
};

}  // namespace

ObjectDescription ObjectDescription::Parse(std::string_view text) { return Parser(text).Document(); }
