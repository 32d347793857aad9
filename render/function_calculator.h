// Type 4 functions: a small PostScript program over a stack of numbers.
#pragma once

#include <cstdint>

#include "render/function.h"

namespace quarvel::render {

enum class TCalcOp : uint8_t {
  coNumber, coProc, coIf, coIfElse, coEnd,
  coAbs, coNeg, coSqrt, coAdd, coSub, coMul, coDiv, coIdiv, coMod,
  coSin, coCos, coAtan, coExp, coLn, coLog,
  coFloor, coCeiling, coTruncate, coRound, coCvi, coCvr,
  coAnd, coOr, coXor, coNot, coBitshift,
  coEq, coNe, coLt, coLe, coGt, coGe, coTrue, coFalse,
  coDup, coExch, coPop, coCopy, coIndex, coRoll,
};

struct TCalcToken {
  TCalcOp Op = TCalcOp::coEnd;
  double Value = 0;     // coNumber
  uint32_t Proc1 = 0;   // coProc, coIf, coIfElse: index into the procedures
  uint32_t Proc2 = 0;   // coIfElse: the else procedure
};

class TPDFType4Function final : public TPDFFunction {
 public:
  // nullptr when the program nests procedures deeper than the limit.
  static std::unique_ptr<TPDFFunction> Create(pdf::TPDFDictionary* dict, pdf::TPDFStream* stream,
                                              const TPDFObjectAccess& access);

  // Pushes the inputs, runs the program, pops the outputs (the last from the
  // top) and limits them to Range. A word that is no operator ends the run,
  // and so does a push onto a full stack; popping an empty stack gives 0.
  void RunFunction(std::span<const double> inputs, std::vector<double>& outputs) override;

  TPDFType4Function() = default;

 private:
  bool Compile(pdf::TBytesView program);
  void Execute(uint32_t proc);
  void Step(const TCalcToken& token);
  void Push(double value);
  double Pop();
  int32_t PopInt();

  // FTokens[0] is the program; if and ifelse name the others.
  std::vector<std::vector<TCalcToken>> FTokens;
  std::vector<double> FStack;
  bool FHalted = false;
};

}  // namespace quarvel::render
