// Glue between a FoxPro host and an external function library built on it.
//
// The host loads the library, calls its exported entry once with a HostLink
// (the host's service call-back and its memory-handle table), and gets back
// the library table. It then calls the library's functions through that table
// with a parameter block of packed value records. The functions reach host
// memory through HandleToPointer and ask the host for services (set a
// property, return a value) through the call-back.
//
// The layouts below are the host's binary interface: packed, fixed-width,
// checked by static_asserts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace quarvel::foxpro {

// Value type characters of a value record.
inline constexpr char kTypeCharacter = 'C';
inline constexpr char kTypeNumeric = 'N';
inline constexpr char kTypeInteger = 'I';
inline constexpr char kTypeLogical = 'L';
inline constexpr char kTypeDate = 'D';
inline constexpr char kTypeDateTime = 'T';
inline constexpr char kTypeCurrency = 'Y';
inline constexpr char kTypeObject = 'O';
inline constexpr char kTypeNull = '0';

#pragma pack(push, 1)

// One FoxPro value as the host passes it. Which fields carry the value
// depends on `type`: character data lives in host memory reached through
// `handle` with `length` bytes; logicals use `length` (0 false, 1 true);
// numbers use `real` (or `integer` for integers), with `width` digits;
// dates use `real` (a day number); currency uses `currency` (scaled by
// 10000); objects use `object`. Fields left out of an initializer are zero.
struct Value {
  char type = 0;
  char padding = 0;
  int16_t width = 0;
  uint32_t length = 0;
  int32_t integer = 0;
  double real = 0;
  int64_t currency = 0;
  uint32_t handle = 0;
  uint32_t object = 0;
};

// The largest parameter count a function in a library table may declare.
inline constexpr int kMaxParameters = 27;

// What the host passes to a library function: the count of parameters
// actually given, then that many value records back to back.
struct ParameterBlock {
  int16_t count;
  Value parameters[kMaxParameters];
};

#pragma pack(pop)

static_assert(sizeof(Value) == 36);
static_assert(std::is_standard_layout_v<Value> && std::is_trivially_copyable_v<Value>);
static_assert(offsetof(Value, type) == 0);
static_assert(offsetof(Value, width) == 2);
static_assert(offsetof(Value, length) == 4);
static_assert(offsetof(Value, integer) == 8);
static_assert(offsetof(Value, real) == 12);
static_assert(offsetof(Value, currency) == 20);
static_assert(offsetof(Value, handle) == 28);
static_assert(offsetof(Value, object) == 32);
static_assert(offsetof(ParameterBlock, parameters[0]) == 2);
static_assert(offsetof(ParameterBlock, parameters[1]) == 38);
static_assert(offsetof(ParameterBlock, parameters[2]) == 74);

// A library function: reads its parameters from the block, may return a
// value through ReturnValue; if it does not, the host's default result
// (logical true) stands.
using LibraryFunction = void (*)(ParameterBlock* block);

// One entry of a library's function table.
struct FunctionEntry {
  const char* name;            // upper-case name FoxPro code calls
  LibraryFunction function;
  int16_t parameterCount;
  const char* parameterTypes;  // e.g. "O,C,?": one type letter per parameter
};

// What the host reads from the library after loading it.
struct LibraryTable {
  const LibraryTable* next;  // chained libraries; 0 for a single library
  int16_t entryCount;
  const FunctionEntry* entries;
};

// Host service numbers.
inline constexpr int32_t kServiceReturnValue = 11;
inline constexpr int32_t kServiceSetObjectProperty = 122;

// Arguments of the set-object-property service.
struct SetPropertyArguments {
  Value* object;
  const char* name;  // zero-terminated
  Value* value;
  int32_t flags;     // kAddIfMissing: create the property when absent
};
inline constexpr int32_t kAddIfMissing = 1;

// The host's service call-back. `arguments` points to a Value for
// kServiceReturnValue and to a SetPropertyArguments for
// kServiceSetObjectProperty. Returns 0 on success.
using HostCallback = int32_t (*)(int32_t service, void* arguments);

// The host's memory handles: handle h (1-based) designates blocks[h - 1].
// Owned by the host, which may grow it between calls.
struct HandleTable {
  void* const* blocks;
  uint32_t count;
};

// What the host hands to the library's entry.
struct HostLink {
  HostCallback callback;
  const HandleTable* handles;
};

// Records the host for the calling thread and gives back `table`. A null
// `host` detaches the thread and returns null.
const LibraryTable* AttachHost(const HostLink* host, const LibraryTable* table);

// Host memory behind `handle`, or null when the handle names nothing.
void* HandleToPointer(uint32_t handle);

// Calls the host's service; -1 when no host is attached to this thread.
int32_t CallHost(int32_t service, void* arguments);

// Service 122: sets (with kAddIfMissing, adds) a property of an object.
int32_t SetObjectProperty(Value* object, const char* name, Value* value, int32_t flags);

// Service 11: makes `value` the function's result.
int32_t ReturnValue(Value* value);

// Returns a logical result.
int32_t ReturnLogical(bool result);

// The one symbol a library exports and the host looks up after loading it:
// attaches the host (AttachHost) and returns the library's table.
inline constexpr const char* kLibraryEntrySymbol = "FoxLibraryEntry";
using LibraryEntry = const LibraryTable* (*)(const HostLink* host);

}  // namespace quarvel::foxpro

// Defined by each library, with C linkage so the host finds it by name.
extern "C" const quarvel::foxpro::LibraryTable* FoxLibraryEntry(
    const quarvel::foxpro::HostLink* host);
