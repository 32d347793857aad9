/*
 * Reads a form field's default appearance string and can swap the font name in it. Both public
 * functions work on the same token list and look backwards from an operator to its operands, as
 * PDF puts operands first. Tokens are views into the input, which must outlive them, and their
 * offsets let the font name be replaced without rewriting the rest.
 */
#include "pdf/forms/default_appearance.h"

#include <cmath>

#include "pdf/syntax/char_class.h"
#include "pdf/syntax/object.h"
#include "pdf/syntax/parser.h"

namespace quarvel::pdf {
namespace {

enum class TTokenKind : uint8_t { Number, Name, Operator, Other };

struct TDAToken {
  TTokenKind Kind;
  TBytesView Text;   // as written
  size_t Offset;
};

// Needs at least one digit and allows a sign only in first place: "-.5" is a number, while "-" and
// "." become operators.
bool IsNumberToken(TBytesView t) {
  if (t.empty()) return false;
  bool digit = false;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (chars::IsDigit(c)) {
      digit = true;
    } else if (!(c == '.' || ((c == '-' || c == '+') && i == 0))) {
      return false;
    }
  }
  return digit;
}

// Splits DA into tokens. Strings, arrays and dictionaries cannot stand in
// a DA; their delimiters are kept as tokens of their own that match
// nothing.
std::vector<TDAToken> Tokenise(TBytesView da) {
  std::vector<TDAToken> tokens;
  size_t i = 0;
  while (i < da.size()) {
    const char c = da[i];
    if (chars::IsWhite(c)) {
      ++i;
      continue;
    }
    const size_t start = i;
    if (c == '/') {
      ++i;
      while (i < da.size() && !chars::IsWhiteOrDelimiter(da[i])) ++i;
      // The name keeps its slash, so users of the token skip one character before decoding it.
      tokens.push_back({TTokenKind::Name, da.substr(start, i - start), start});
      continue;
    }
    if (chars::IsDelimiter(c)) {
      ++i;
      tokens.push_back({TTokenKind::Other, da.substr(start, 1), start});
      continue;
    }
    while (i < da.size() && !chars::IsWhiteOrDelimiter(da[i])) ++i;
    const TBytesView text = da.substr(start, i - start);
    tokens.push_back({IsNumberToken(text) ? TTokenKind::Number : TTokenKind::Operator, text, start});
  }
  return tokens;
}

double Number(const TDAToken& t) {
  const double v = ParsePDFNumberToken(t.Text);
  return std::isfinite(v) ? v : 0;
}

// The n tokens before position at are all numbers.
bool NumbersBefore(const std::vector<TDAToken>& tokens, size_t at, size_t n) {
  // Guards the unsigned subtraction below, which would wrap around with too few tokens.
  if (at < n) return false;
  for (size_t k = at - n; k < at; ++k) {
    if (tokens[k].Kind != TTokenKind::Number) return false;
  }
  return true;
}

}  // namespace

TDefaultAppearance ParseDefaultAppearance(TBytesView da) {
  TDefaultAppearance result;
  const std::vector<TDAToken> tokens = Tokenise(da);
  bool gray = false;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].Kind != TTokenKind::Operator) continue;
    const TBytesView op = tokens[i].Text;
    if (op == "Tf") {
      // A Tf without a name and a number before it is ignored; of several complete ones the last
      // wins.
      if (i >= 2 && tokens[i - 2].Kind == TTokenKind::Name && tokens[i - 1].Kind == TTokenKind::Number) {
        result.FontName = DecodeNameEscapes(tokens[i - 2].Text.substr(1));
        result.FontSize = Number(tokens[i - 1]);
      }
      continue;
    }
    // After a complete g operator the colour is settled, while fonts are still read: "1 0 0 rg 0 g
    // 0 0 1 rg" ends as gray 0. Among the other kinds a later one replaces an earlier one.
    if (gray) continue;
    auto take = [&](TDAColourKind kind, size_t n) {
      result.ColourKind = kind;
      result.Colour.clear();
      // The subtraction cannot wrap, because NumbersBefore has checked that n operands exist.
      for (size_t k = i - n; k < i; ++k) result.Colour.push_back(Number(tokens[k]));
    };
    if (op == "g" && NumbersBefore(tokens, i, 1)) {
      take(TDAColourKind::Gray, 1);
      gray = true;
    } else if (op == "rg" && NumbersBefore(tokens, i, 3)) {
      take(TDAColourKind::RGB, 3);
    } else if (op == "k" && NumbersBefore(tokens, i, 4)) {
      take(TDAColourKind::CMYK, 4);
    } else if ((op == "scn" || op == "sc") && NumbersBefore(tokens, i, 1) && i >= 3 &&
               tokens[i - 2].Text == "cs" && tokens[i - 3].Kind == TTokenKind::Name) {
      // Reached for a sequence of name, cs, one number and scn or sc, which puts the colour space
      // name three tokens back.
      take(TDAColourKind::Separation, 1);
      result.ColourSpace = DecodeNameEscapes(tokens[i - 3].Text.substr(1));
    }
  }
  return result;
}

TBytes ReplaceDAFont(TBytesView da, TBytesView fontName) {
  const std::vector<TDAToken> tokens = Tokenise(da);
  TBytes name;
  AppendPDFName(name, fontName);
  // Searches from the end, since the last complete Tf is the one that ParseDefaultAppearance
  // reports. The test runs before the decrement, so i stops at 2 and i - 2 stays valid.
  for (size_t i = tokens.size(); i-- > 2;) {
    if (tokens[i].Kind == TTokenKind::Operator && tokens[i].Text == "Tf" &&
        tokens[i - 2].Kind == TTokenKind::Name && tokens[i - 1].Kind == TTokenKind::Number) {
      const TDAToken& old = tokens[i - 2];
      // Copies the text on both sides of the old name unchanged, so size, colours and spacing
      // survive.
      TBytes out(da.substr(0, old.Offset));
      out += name;
      out += da.substr(old.Offset + old.Text.size());
      return out;
    }
  }
  // With no usable Tf, one is put in front with size 0, which in a form field's default appearance
  // means automatic sizing.
  TBytes out = name + " 0 Tf";
  if (!da.empty()) out += ' ';
  out += da;
  return out;
}

}  // namespace quarvel::pdf
