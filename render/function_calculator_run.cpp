// Type 4 functions: running the compiled program.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/limits.h"
#include "render/colour_types.h"
#include "render/function_calculator.h"

namespace quarvel::render {

namespace {

// Runs a compiled type 4 program on a stack of doubles. RunFunction clears the stack and the halt
// flag, pushes the inputs, executes list 0 and pops the outputs; Execute walks one list, and Step
// carries out one token, calling Execute again for the branches of if and ifelse. Except for copy,
// index and roll, operators reach the stack only through Push, Pop and PopInt, which deal with a
// full or empty stack. Stack and flag live in the object, so it can serve one run at a time.
constexpr double kDegree = std::numbers::pi / 180.0;

// The integer an operand stands for: nearest, halves to even, keeping the
// low 32 bits; 0 when the value has no 64-bit integer.
int32_t ToInt(double value) {
  const double rounded = RoundHalfEven(value);
  // The negated comparison also catches NaN, and the bound lies just below 2^63, so the cast to
  // int64_t is defined.
  if (!(std::fabs(rounded) < 9.2e18)) return 0;
  // Going through unsigned types drops the high bits by wrapping: 4294967297 gives 1 and
  // 2147483648 gives -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(rounded))));
}

double Bool(bool value) { return value ? 1.0 : 0.0; }

}  // namespace

void TPDFType4Function::Push(double value) {
  if (FStack.size() >= limits::kMaxCalculatorStack) {
    // The value is dropped and what is already on the stack stays, so outputs are still popped
    // from it.
    FHalted = true;
    return;
  }
  FStack.push_back(value);
}

double TPDFType4Function::Pop() {
  if (FStack.empty()) return 0.0;
  const double value = FStack.back();
  FStack.pop_back();
  return value;
}

int32_t TPDFType4Function::PopInt() { return ToInt(Pop()); }

void TPDFType4Function::RunFunction(std::span<const double> inputs, std::vector<double>& outputs) {
  FStack.clear();
  FHalted = false;
  for (double input : inputs) Push(input);
  // When the inputs alone overflow the stack, the program is skipped.
  if (!FHalted) Execute(0);
  outputs.assign(static_cast<size_t>(FOutputValueCount), 0.0);
  // Filled from the back because the last output is on top. If only 0.5 is left for two outputs,
  // the second gets 0.5 and the first 0.
  for (size_t i = outputs.size(); i > 0; --i) outputs[i - 1] = Pop();
  LimitToRange(outputs);
}

void TPDFType4Function::Execute(uint32_t proc) {
  // Procedures nest no deeper than the compiler allowed, which bounds this
  // recursion.
  for (const TCalcToken& token : FTokens[proc]) {
    // Tested before each token, so a halt inside a nested procedure also stops the lists that
    // called it.
    if (FHalted) return;
    Step(token);
  }
}

void TPDFType4Function::Step(const TCalcToken& token) {
  using enum TCalcOp;
  switch (token.Op) {
    case coNumber: Push(token.Value); break;
    case coProc: break;  // a procedure no if or ifelse takes does nothing
    case coIf:
      // The condition holds when it rounds to 1: 1 and 0.7 take the branch, 0 and 2 do not.
      if (RoundHalfEven(Pop()) == 1) Execute(token.Proc1);
      break;
    case coIfElse:
      Execute(RoundHalfEven(Pop()) == 1 ? token.Proc1 : token.Proc2);
      break;
    case coEnd: FHalted = true; break;

    case coAbs: Push(std::fabs(Pop())); break;
    case coNeg: Push(-Pop()); break;
    case coSqrt: Push(std::sqrt(Pop())); break;
    case coAdd: { const double b = Pop(), a = Pop(); Push(a + b); break; }
    // The right operand is on top and has to be popped first; the declarators run left to right,
    // so 7 2 sub gives 5.
    case coSub: { const double b = Pop(), a = Pop(); Push(a - b); break; }
    case coMul: { const double b = Pop(), a = Pop(); Push(a * b); break; }
    case coDiv: { const double b = Pop(), a = Pop(); Push(a / b); break; }
    case coIdiv: {  // by zero: 0
      // Held in 64 bits, since -2147483648 divided by -1 does not fit in 32. The quotient is cut
      // towards zero: -7 2 idiv gives -3.
      const int64_t b = PopInt(), a = PopInt();
      Push(b == 0 ? 0.0 : static_cast<double>(a / b));
      break;
    }
    case coMod: {
      const int64_t b = PopInt(), a = PopInt();
      // The remainder takes the sign of the dividend: -5 3 mod gives -2.
      Push(b == 0 ? 0.0 : static_cast<double>(a % b));
      break;
    }
    case coSin: Push(std::sin(Pop() * kDegree)); break;
    case coCos: Push(std::cos(Pop() * kDegree)); break;
    case coAtan: {
      const double den = Pop(), num = Pop();
      double angle = std::atan2(num, den) / kDegree;
      // atan2 yields -180 to 180 degrees; a negative angle moves up one turn, so num -1 and den 0
      // give 270.
      if (angle < 0) angle += 360.0;
      // A tiny negative angle plus 360 can round to exactly 360, which is folded back to 0.
      Push(angle >= 360.0 ? 0.0 : angle);
      break;
    }
    case coExp: { const double e = Pop(), b = Pop(); Push(std::pow(b, e)); break; }
    case coLn: Push(std::log(Pop())); break;
    case coLog: Push(std::log10(Pop())); break;
    case coFloor: Push(std::floor(Pop())); break;
    case coCeiling: Push(std::ceil(Pop())); break;
    case coTruncate: Push(std::trunc(Pop())); break;
    case coRound:
    case coCvi: Push(RoundHalfEven(Pop())); break;
    // The stack holds doubles already, so there is nothing to convert.
    case coCvr: break;

    case coAnd: { const int32_t b = PopInt(), a = PopInt(); Push(a & b); break; }
    case coOr: { const int32_t b = PopInt(), a = PopInt(); Push(a | b); break; }
    case coXor: { const int32_t b = PopInt(), a = PopInt(); Push(a ^ b); break; }
    case coNot: Push(~PopInt()); break;
    case coBitshift: {
      // Kept in 64 bits so that negating the lowest 32-bit value does not overflow.
      const int64_t shift = PopInt();
      const uint32_t value = static_cast<uint32_t>(PopInt());
      uint32_t result = 0;
      if (shift >= 0 && shift < 32) result = value << shift;
      // Distances of 32 or more are undefined in C++ and leave the result 0. A right shift fills
      // with zeros: -8 shifted by -1 gives 2147483644.
      if (shift < 0 && -shift < 32) result = value >> -shift;
      Push(static_cast<int32_t>(result));
      break;
    }

    case coEq: { const double b = Pop(), a = Pop(); Push(Bool(a == b)); break; }
    case coNe: { const double b = Pop(), a = Pop(); Push(Bool(a != b)); break; }
    case coLt: { const double b = Pop(), a = Pop(); Push(Bool(a < b)); break; }
    case coLe: { const double b = Pop(), a = Pop(); Push(Bool(a <= b)); break; }
    case coGt: { const double b = Pop(), a = Pop(); Push(Bool(a > b)); break; }
    case coGe: { const double b = Pop(), a = Pop(); Push(Bool(a >= b)); break; }
    case coTrue: Push(1.0); break;
    case coFalse: Push(0.0); break;

    case coDup: { const double a = Pop(); Push(a); Push(a); break; }
    case coExch: { const double b = Pop(), a = Pop(); Push(b); Push(a); break; }
    case coPop: Pop(); break;
    case coCopy: {  // a count beyond the stack copies nothing
      const int64_t n = PopInt();
      if (n < 0 || n > static_cast<int64_t>(FStack.size())) break;
      // Fixed before the pushes, which change the size: 4 5 6 with a count of 2 starts at position
      // 1 and becomes 4 5 6 5 6.
      const size_t from = FStack.size() - static_cast<size_t>(n);
      for (size_t i = 0; i < static_cast<size_t>(n) && !FHalted; ++i) Push(FStack[from + i]);
      break;
    }
    case coIndex: {  // a position beyond the stack gives 0
      const int64_t n = PopInt();
      // The position was popped already, so 0 means the top value: on 4 5 6, position 2 gives 4.
      Push(n >= 0 && n < static_cast<int64_t>(FStack.size()) ? FStack[FStack.size() - 1 - static_cast<size_t>(n)]
                                                             : 0.0);
      break;
    }
    case coRoll: {  // a count beyond the stack rolls nothing
      const int64_t j = PopInt(), n = PopInt();
      if (n <= 0 || n > static_cast<int64_t>(FStack.size())) break;
      // The C++ remainder can be negative; this brings j into 0 to n - 1. With n = 3, j = -1
      // becomes 2.
      const int64_t shift = ((j % n) + n) % n;
      // The top shift values move below the rest of the group: 1 2 3 rolled by 1 becomes 3 1 2,
      // and by -1 becomes 2 3 1.
      std::rotate(FStack.end() - n, FStack.end() - shift, FStack.end());
      break;
    }
  }
}

}  // namespace quarvel::render
