// Type 4 functions: compiling the program text into tokens.
#include "render/function_calculator.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "base/limits.h"

namespace quarvel::render {

using namespace quarvel::pdf;

namespace {

// Compiles the text of a type 4 program into token lists, one per procedure, so that a run needs
// the text no more. Compile splits the text at white space, braces and comments, and WordToken
// turns a word into a number, an operator or coEnd. A closing brace leaves a coProc token in the
// enclosing list, and an if or ifelse right after it rewrites that token into a conditional. List
// 0 is the main program; procedures are named by their index in FTokens.
struct TCalcWord {
  std::string_view Name;
  TCalcOp Op;
};

constexpr TCalcWord kWords[] = {
    {"abs", TCalcOp::coAbs},         {"neg", TCalcOp::coNeg},       {"sqrt", TCalcOp::coSqrt},
    {"add", TCalcOp::coAdd},         {"sub", TCalcOp::coSub},       {"mul", TCalcOp::coMul},
    {"div", TCalcOp::coDiv},         {"idiv", TCalcOp::coIdiv},     {"mod", TCalcOp::coMod},
    {"sin", TCalcOp::coSin},         {"cos", TCalcOp::coCos},       {"atan", TCalcOp::coAtan},
    {"exp", TCalcOp::coExp},         {"ln", TCalcOp::coLn},         {"log", TCalcOp::coLog},
    {"floor", TCalcOp::coFloor},     {"ceiling", TCalcOp::coCeiling}, {"truncate", TCalcOp::coTruncate},
    {"round", TCalcOp::coRound},     {"cvi", TCalcOp::coCvi},       {"cvr", TCalcOp::coCvr},
    {"and", TCalcOp::coAnd},         {"or", TCalcOp::coOr},         {"xor", TCalcOp::coXor},
    {"not", TCalcOp::coNot},         {"bitshift", TCalcOp::coBitshift},
    {"eq", TCalcOp::coEq},           {"ne", TCalcOp::coNe},         {"lt", TCalcOp::coLt},
    {"le", TCalcOp::coLe},           {"gt", TCalcOp::coGt},         {"ge", TCalcOp::coGe},
    {"true", TCalcOp::coTrue},       {"false", TCalcOp::coFalse},   {"dup", TCalcOp::coDup},
    {"exch", TCalcOp::coExch},       {"pop", TCalcOp::coPop},       {"copy", TCalcOp::coCopy},
    {"index", TCalcOp::coIndex},     {"roll", TCalcOp::coRoll},
};

bool IsWhite(char c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }
bool IsDelimiter(char c) { return IsWhite(c) || c == '{' || c == '}' || c == '%'; }

// A PostScript number ("3", "-2.5", "+.5", "1e3"); nothing for other words.
std::optional<double> ParseNumber(std::string_view word) {
  // std::from_chars accepts a leading minus but no plus, so the plus is taken off first.
  if (!word.empty() && word[0] == '+') word.remove_prefix(1);
  const size_t digitAt = !word.empty() && word[0] == '-' ? 1 : 0;
  // Words such as "inf" and "nan" would parse as numbers too; asking for a digit or point up front
  // keeps them out.
  if (digitAt >= word.size() || !(std::isdigit(static_cast<unsigned char>(word[digitAt])) || word[digitAt] == '.')) {
    return std::nullopt;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The whole word has to be used up: "12ab" parses as 12 but stops at the "a", so it is no
  // number.
  if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

TCalcToken WordToken(std::string_view word) {
  if (const std::optional<double> number = ParseNumber(word)) return {TCalcOp::coNumber, *number, 0, 0};
  for (const TCalcWord& entry : kWords) {
    if (entry.Name == word) return {entry.Op, 0, 0, 0};
  }
  // An unknown word does not fail the compilation. It becomes a token that halts the run, so the
  // operators before it still take effect.
  return {TCalcOp::coEnd, 0, 0, 0};
}

}  // namespace

std::unique_ptr<TPDFFunction> TPDFType4Function::Create(TPDFDictionary* dict, TPDFStream* stream,
                                                        const TPDFObjectAccess& access) {
  auto function = std::make_unique<TPDFType4Function>();
  function->ReadCommon(dict, stream, access);
  // The tokens hold numbers and indices, not views into the text, so the text can go when Create
  // returns; clear gives the moved-from member a definite empty state.
  const TBytes program = std::move(function->FStream);
  function->FStream.clear();
  if (!function->Compile(program)) return nullptr;
  return function;
}

bool TPDFType4Function::Compile(TBytesView text) {
  // The outer braces go: a leading "{" and everything from the last "}".
  size_t start = 0;
  while (start < text.size() && IsWhite(text[start])) ++start;
  if (start < text.size() && text[start] == '{') text.remove_prefix(start + 1);
  // From "{ 2 mul } x" this leaves " 2 mul ". Text without a closing brace is kept to its end.
  if (const size_t last = text.rfind('}'); last != TBytesView::npos) text = text.substr(0, last);

  FTokens.assign(1, {});
  // The bottom entry, 0, is never popped, so open.back() is valid throughout.
  std::vector<uint32_t> open{0};  // procedures being compiled, innermost last
  size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (IsWhite(c)) {
      ++pos;
    } else if (c == '%') {
      while (pos < text.size() && text[pos] != '\r' && text[pos] != '\n') ++pos;
    } else if (c == '{') {
      ++pos;
      // The main program counts as one entry, so exactly kMaxCalculatorNesting procedures may be
      // open at once. Execute relies on this limit for its recursion depth.
      if (open.size() > static_cast<size_t>(limits::kMaxCalculatorNesting)) return false;
      // The size before the append is the index of the new list. Indices stay valid when FTokens
      // reallocates, which references would not.
      open.push_back(static_cast<uint32_t>(FTokens.size()));
      FTokens.emplace_back();
    } else if (c == '}') {
      ++pos;
      if (open.size() > 1) {  // a stray "}" at the outer level is ignored
        const uint32_t proc = open.back();
        open.pop_back();
        FTokens[open.back()].push_back({TCalcOp::coProc, 0, proc, 0});
      }
    } else {
      const size_t begin = pos;
      while (pos < text.size() && !IsDelimiter(text[pos])) ++pos;
      const std::string_view word = text.substr(begin, pos - begin);
      // This reference holds because nothing in this branch adds a list to FTokens.
      std::vector<TCalcToken>& tokens = FTokens[open.back()];
      const size_t n = tokens.size();
      if (word == "if") {
        if (n >= 1 && tokens[n - 1].Op == TCalcOp::coProc) {
          // The procedure's token already carries its index in Proc1, so changing the operator is
          // enough.
          tokens[n - 1].Op = TCalcOp::coIf;
        } else {
          tokens.push_back({TCalcOp::coEnd, 0, 0, 0});
        }
      } else if (word == "ifelse") {
        if (n >= 2 && tokens[n - 2].Op == TCalcOp::coProc && tokens[n - 1].Op == TCalcOp::coProc) {
          // With procedures 1 and 2 in front, two coProc tokens become one coIfElse with Proc1 = 1
          // and Proc2 = 2. The new token is built before the assignment overwrites the old one.
          tokens[n - 2] = {TCalcOp::coIfElse, 0, tokens[n - 2].Proc1, tokens[n - 1].Proc1};
          tokens.pop_back();
        } else {
          tokens.push_back({TCalcOp::coEnd, 0, 0, 0});
        }
      } else {
        tokens.push_back(WordToken(word));
      }
    }
  }
  // Procedures left open at the end of the text close there.
  while (open.size() > 1) {
    // Innermost first, so that each procedure's token lands in the list of the one around it.
    const uint32_t proc = open.back();
    open.pop_back();
    FTokens[open.back()].push_back({TCalcOp::coProc, 0, proc, 0});
  }
  return true;
}

}  // namespace quarvel::render
