// The rendering follows what a browser would show, in the small: runs of
// white space collapse to one space and vanish at the start of a line; block
// elements (paragraphs, headings, lists, divisions) begin and end lines, and
// paragraphs, headings and outer lists leave an empty line around them;
// "<br>" always breaks the line. Block boundaries are kept pending until
// text follows, so that two of them in a row give one break and none is
// left at the top or the bottom of the text.
//
// Markup as authors really write it is forgiven the way browsers forgive it:
// a "<" that starts no tag is text, unknown tags are dropped with their
// content kept, closing tags that close nothing do nothing, overlapping
// bold and italic tags end each where its own closing tag stands, an
// unknown entity stays as written, and a tag or comment cut off by the end
// of the text shows nothing.
#include "app/html_rich_text.h"

#include <cstring>

#include "platform/platform.h"
#include "support/format_text.h"

namespace vnk {

namespace {

// Lists nested deeper than this are indented as deep as this.
constexpr int kMaxListDepth = 8;
// No tag the rendering knows has a longer name.
constexpr size_t kTagNameSize = 12;
// No entity the rendering knows has a longer name.
constexpr size_t kEntityNameSize = 8;

struct NamedEntity {
  const char* name;
  char16_t character;
  const char* ascii;  // shown where the ANSI code page lacks the character
};

// The entities an installer text uses; a numeric reference gives any other.
constexpr NamedEntity kNamedEntities[] = {
    {"amp", u'&', "&"},         {"lt", u'<', "<"},         {"gt", u'>', ">"},
    {"quot", u'"', "\""},       {"apos", u'\'', "'"},      {"nbsp", u'\u00A0', " "},
    {"copy", u'\u00A9', "(c)"}, {"reg", u'\u00AE', "(R)"}, {"trade", u'\u2122', "(TM)"},
    {"hellip", u'\u2026', "..."}, {"mdash", u'\u2014', "-"}, {"ndash", u'\u2013', "-"},
    {"bull", u'\u2022', "*"},   {"middot", u'\u00B7', "."}, {"laquo", u'\u00AB', "\""},
    {"raquo", u'\u00BB', "\""}, {"lsquo", u'\u2018', "'"}, {"rsquo", u'\u2019', "'"},
    {"ldquo", u'\u201C', "\""}, {"rdquo", u'\u201D', "\""}, {"euro", u'\u20AC', "EUR"},
    {"deg", u'\u00B0', "o"},    {"times", u'\u00D7', "x"},
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsOneOf(const char* name, const char* const* names) {
  for (; *names; names++) {
    if (std::strcmp(name, *names) == 0) return true;
  }
  return false;
}

// The tags the rendering acts on, by what they do.
const char* const kBoldTags[] = {"b", "strong", nullptr};
const char* const kItalicTags[] = {"i", "em", "cite", "var", "dfn", nullptr};
const char* const kUnderlineTags[] = {"u", "ins", nullptr};
const char* const kHeadingTags[] = {"h1", "h2", "h3", "h4", "h5", "h6", nullptr};
const char* const kLineBlockTags[] = {"div", "center", "blockquote", "address", "table", "tr", "dl", "dt", "dd",
                                      "hr", "form", nullptr};
// Their content is never shown.
const char* const kHiddenTags[] = {"script", "style", "title", nullptr};

// Copies the tag or entity name at `text` into `name` (lower case); an empty
// name when it does not fit. Returns the position after the name.
const char* ReadName(const char* text, char* name, size_t size) {
  size_t length = 0;
  bool fits = true;
  for (; IsNameChar(*text); text++) {
    if (length + 1 < size) {
      name[length++] = Lower(*text);
    } else {
      fits = false;
    }
  }
  name[fits ? length : 0] = 0;
  return text;
}

// The ">" that ends the tag whose attributes start at `text`, or the
// terminator. A quoted attribute value may hold ">".
const char* FindTagEnd(const char* text) {
  while (*text && *text != '>') {
    if (*text++ != '=') continue;
    while (IsSpace(*text)) text++;
    if (*text == '"' || *text == '\'') {
      const char* close = std::strchr(text + 1, *text);
      text = close ? close + 1 : text + std::strlen(text);
    }
  }
  return text;
}

// The position after "</name ...>" from `text` on, or the terminator.
const char* SkipHiddenContent(const char* text, const char* name) {
  const size_t length = std::strlen(name);
  for (const char* p = text; (p = std::strstr(p, "</")) != nullptr; p += 2) {
    size_t i = 0;
    while (i < length && Lower(p[2 + i]) == name[i]) i++;
    if (i == length && !IsNameChar(p[2 + length])) {
      const char* end = FindTagEnd(p + 2 + length);
      return *end ? end + 1 : end;
    }
  }
  return text + std::strlen(text);
}

// The position after a comment or declaration at `text` ("<!"), or the
// terminator when it is not closed.
const char* SkipDeclaration(const char* text) {
  const char* end;
  if (std::strncmp(text, "<!--", 4) == 0) {
    end = std::strstr(text + 4, "-->");
    return end ? end + 3 : text + std::strlen(text);
  }
  end = std::strchr(text, '>');
  return end ? end + 1 : text + std::strlen(text);
}

class RichTextBuilder {
 public:
  explicit RichTextBuilder(RichText* rich) : rich_(*rich) {}

  bool Render(const char* html) {
    for (const char* p = html; *p && ok_;) {
      if (*p == '<') {
        p = Tag(p);
      } else if (*p == '&') {
        p = Entity(p);
      } else if (IsSpace(*p)) {
        WhiteSpace(*p++);
      } else {
        const char* start = p;
        while (*p && *p != '<' && *p != '&' && !IsSpace(*p)) p++;
        Text(start, static_cast<size_t>(p - start));
      }
    }
    return Finish();
  }

 private:
  enum class Item : uint8_t { None, Bullet, Number };
  struct ListLevel {
    bool ordered;
    uint32_t next;  // the number of the list's next item
  };

  uint8_t Effects() const {
    return static_cast<uint8_t>((bold_ + heading_ > 0 ? kRichBold : 0) | (italic_ > 0 ? kRichItalic : 0) |
                                (underline_ > 0 ? kRichUnderline : 0));
  }
  bool AtLineStart() const { return rich_.text.Size() == 0 || trailingBreaks_ > 0; }
  uint8_t ListIndent() const { return static_cast<uint8_t>(listDepth_ < kMaxListDepth ? listDepth_ : kMaxListDepth); }

  // ---- markup ----

  // At "<": acts on the tag and returns the position after it.
  const char* Tag(const char* at) {
    const char* p = at + 1;
    if (*p == '!' || *p == '?') return SkipDeclaration(at);
    const bool closing = *p == '/';
    if (closing) p++;
    if (!IsLetter(*p)) {
      Text("<", 1);
      return at + 1;
    }
    char name[kTagNameSize];
    const char* end = FindTagEnd(ReadName(p, name, sizeof name));
    if (!*end) return end;
    if (closing) {
      EndTag(name);
      return end + 1;
    }
    StartTag(name);
    p = end + 1;
    if (IsOneOf(name, kHiddenTags)) return SkipHiddenContent(p, name);
    // As in browsers, a line break right after "<pre>" is not shown.
    if (std::strcmp(name, "pre") == 0) p += *p == '\r' && p[1] == '\n' ? 2 : *p == '\n' ? 1 : 0;
    return p;
  }

  static void Open(int& depth) { depth++; }
  static void Close(int& depth) {
    if (depth > 0) depth--;
  }

  void StartTag(const char* name) {
    if (IsOneOf(name, kBoldTags)) {
      Open(bold_);
    } else if (IsOneOf(name, kItalicTags)) {
      Open(italic_);
    } else if (IsOneOf(name, kUnderlineTags)) {
      Open(underline_);
    } else if (IsOneOf(name, kHeadingTags)) {
      Block(2);
      Open(heading_);
    } else if (std::strcmp(name, "p") == 0) {
      Block(2);
    } else if (std::strcmp(name, "br") == 0) {
      LineBreak();
    } else if (std::strcmp(name, "ul") == 0 || std::strcmp(name, "ol") == 0) {
      Block(listDepth_ == 0 ? 2 : 1);
      if (listDepth_ < kMaxListDepth) lists_[listDepth_] = {name[0] == 'o', 1};
      listDepth_++;
    } else if (std::strcmp(name, "li") == 0) {
      Block(1);
      ListLevel* list = listDepth_ > 0 ? &lists_[ListIndent() - 1] : nullptr;
      pendingItem_ = list && list->ordered ? Item::Number : Item::Bullet;
      if (pendingItem_ == Item::Number) itemNumber_ = list->next++;
    } else if (std::strcmp(name, "pre") == 0) {
      Block(2);
      Open(pre_);
    } else if (std::strcmp(name, "td") == 0 || std::strcmp(name, "th") == 0) {
      if (!AtLineStart()) SetPendingSpace();
    } else if (IsOneOf(name, kLineBlockTags)) {
      Block(1);
    }
  }

  void EndTag(const char* name) {
    if (IsOneOf(name, kBoldTags)) {
      Close(bold_);
    } else if (IsOneOf(name, kItalicTags)) {
      Close(italic_);
    } else if (IsOneOf(name, kUnderlineTags)) {
      Close(underline_);
    } else if (IsOneOf(name, kHeadingTags)) {
      Close(heading_);
      Block(2);
    } else if (std::strcmp(name, "p") == 0) {
      Block(2);
    } else if (std::strcmp(name, "br") == 0) {
      LineBreak();  // browsers take "</br>" for "<br>"
    } else if (std::strcmp(name, "ul") == 0 || std::strcmp(name, "ol") == 0) {
      Close(listDepth_);
      Block(listDepth_ == 0 ? 2 : 1);
    } else if (std::strcmp(name, "li") == 0) {
      Block(1);
    } else if (std::strcmp(name, "pre") == 0) {
      Close(pre_);
      Block(2);
    } else if (IsOneOf(name, kLineBlockTags)) {
      Block(1);
    }
  }

  // At "&": the character of a known entity, else the "&" as text.
  const char* Entity(const char* at) {
    const char* p = at + 1;
    if (*p == '#') {
      const bool hex = p[1] == 'x' || p[1] == 'X';
      p += hex ? 2 : 1;
      uint32_t value = 0;
      const char* digits = p;
      for (;; p++) {
        int digit = IsDigit(*p) ? *p - '0' : hex && Lower(*p) >= 'a' && Lower(*p) <= 'f' ? Lower(*p) - 'a' + 10 : -1;
        if (digit < 0) break;
        if (value <= 0x10FFFF) value = value * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
      }
      if (p == digits) {
        Text("&", 1);
        return at + 1;
      }
      Character(value, "?");
      return *p == ';' ? p + 1 : p;
    }
    char name[kEntityNameSize];
    p = ReadName(p, name, sizeof name);
    if (*p == ';') {
      for (const NamedEntity& entity : kNamedEntities) {
        if (std::strcmp(name, entity.name) == 0) {
          Character(entity.character, entity.ascii);
          return p + 1;
        }
      }
    }
    Text("&", 1);
    return at + 1;
  }

  // Shows one character given by its code point, in the ANSI code page.
  void Character(uint32_t codePoint, const char* ascii) {
    if (codePoint == 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
      Text("?", 1);
      return;
    }
    if (codePoint < 0x80) {
      // A reference to white space is white space, and a control character
      // shows nothing.
      char c = static_cast<char>(codePoint);
      if (IsSpace(c)) {
        WhiteSpace(c);
      } else if (codePoint >= 0x20 && codePoint != 0x7F) {
        Text(&c, 1);
      }
      return;
    }
    char16_t wide[3] = {};
    if (codePoint >= 0x10000) {
      wide[0] = static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
      wide[1] = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
    } else {
      wide[0] = static_cast<char16_t>(codePoint);
    }
    // "?" alone is what the code page gives for a character it lacks.
    char ansi[8];
    if (!platform::WideToAnsi(wide, ansi, sizeof ansi) || std::strcmp(ansi, "?") == 0) {
      Text(ascii, std::strlen(ascii));
    } else {
      Text(ansi, std::strlen(ansi));
    }
  }

  // ---- layout ----

  void WhiteSpace(char c) {
    if (pre_ == 0) {
      if (!AtLineStart()) SetPendingSpace();
    } else if (c == '\n') {
      LineBreak();
    } else if (c != '\r') {
      Text(&c, 1);
    }
  }

  void SetPendingSpace() {
    if (pendingSpace_) return;
    pendingSpace_ = true;
    pendingSpaceEffects_ = Effects();
  }

  // A block boundary: the next text starts a line, with `breaks` - 1 empty
  // lines before it.
  void Block(int breaks) {
    if (wantedBreaks_ < breaks) wantedBreaks_ = breaks;
    pendingSpace_ = false;
  }

  void LineBreak() {
    pendingSpace_ = false;
    FlushBreaks();
    AppendBreak();
  }

  void FlushBreaks() {
    const int wanted = wantedBreaks_;
    wantedBreaks_ = 0;
    // Nothing above the first text: no empty lines at the top.
    if (rich_.text.Size() == 0) return;
    while (trailingBreaks_ < wanted) AppendBreak();
  }

  void Text(const char* text, size_t length) {
    if (pendingSpace_ && wantedBreaks_ == 0) Append(" ", 1, pendingSpaceEffects_);
    pendingSpace_ = false;
    FlushBreaks();
    if (AtLineStart()) OpenParagraph();
    Append(text, length, Effects());
  }

  // The first text of a paragraph: the paragraph takes the list's indent,
  // and a list item its bullet or number.
  void OpenParagraph() {
    const Item item = pendingItem_;
    pendingItem_ = Item::None;
    paragraphIndent_ = ListIndent();
    if (item != Item::None && paragraphIndent_ == 0) paragraphIndent_ = 1;  // an item outside a list
    paragraphKind_ = item == Item::Bullet   ? RichParagraph::Bullet
                     : item == Item::Number ? RichParagraph::Numbered
                                            : RichParagraph::Plain;
    if (item == Item::Number) {
      char number[16];
      size_t length = FormatText(number, sizeof number, "%u. ", itemNumber_);
      Append(number, length, Effects());
    }
  }

  // Ends the paragraph with CR LF; an empty paragraph is a run of its own.
  void AppendBreak() {
    if (!ok_) return;
    if (AtLineStart()) {
      paragraphIndent_ = ListIndent();
      paragraphKind_ = RichParagraph::Plain;
      AddRun(2, Effects());
    } else {
      rich_.runs[rich_.runs.Size() - 1].length += 2;
    }
    Keep(rich_.text.Append("\r\n", 2));
    trailingBreaks_++;
  }

  void Append(const char* text, size_t length, uint8_t effects) {
    if (!ok_) return;
    const size_t count = rich_.runs.Size();
    if (trailingBreaks_ == 0 && count > 0 && rich_.runs[count - 1].effects == effects) {
      rich_.runs[count - 1].length += static_cast<uint32_t>(length);
    } else {
      AddRun(length, effects);
    }
    Keep(rich_.text.Append(text, length));
    trailingBreaks_ = 0;
  }

  void AddRun(size_t length, uint8_t effects) {
    if (!ok_) return;
    Keep(rich_.runs.Push({static_cast<uint32_t>(rich_.text.Size()), static_cast<uint32_t>(length), effects,
                          paragraphIndent_, paragraphKind_}));
  }

  // A piece that found no memory spoils the whole rendering; what follows
  // it still runs, on what is there.
  void Keep(bool added) { ok_ = ok_ && added; }

  // Line breaks at the very end show nothing a reader needs.
  bool Finish() {
    while (ok_ && trailingBreaks_ > 0) {
      RichRun& last = rich_.runs[rich_.runs.Size() - 1];
      last.length -= 2;
      if (last.length == 0) rich_.runs.Shrink(rich_.runs.Size() - 1);
      rich_.text.Shrink(rich_.text.Size() - 2);
      trailingBreaks_--;
    }
    Keep(rich_.text.Push(0));
    return ok_;
  }

  RichText& rich_;
  bool ok_ = true;
  int bold_ = 0, italic_ = 0, underline_ = 0, heading_ = 0, pre_ = 0;
  ListLevel lists_[kMaxListDepth] = {};
  int listDepth_ = 0;
  Item pendingItem_ = Item::None;
  uint32_t itemNumber_ = 0;
  bool pendingSpace_ = false;
  uint8_t pendingSpaceEffects_ = 0;
  int wantedBreaks_ = 0;
  int trailingBreaks_ = 0;  // CR LFs at the end of the text
  uint8_t paragraphIndent_ = 0;
  RichParagraph paragraphKind_ = RichParagraph::Plain;
};

}  // namespace

bool HtmlToRichText(const char* html, RichText* rich) { return RichTextBuilder(rich).Render(html); }

}  // namespace vnk
