// A stand-in FoxPro host: owns memory blocks behind handles and objects with
// named properties, offers the return-value and set-property services, and
// calls library functions through a parameter block as a host does.
#pragma once

#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foxpro/foxhost.h"

namespace quarvel::foxpro::testing {

class HostDouble {
 public:
  HostDouble() { current_ = this; }
  ~HostDouble() { current_ = nullptr; }
  HostDouble(const HostDouble&) = delete;
  HostDouble& operator=(const HostDouble&) = delete;

  HostLink Link() { return HostLink{&Service, &table_}; }

  // Copies `bytes` into a block of exactly that size; returns its handle.
  uint32_t Store(const std::string& bytes) {
    blocks_.push_back(std::make_unique<char[]>(bytes.size() + (bytes.empty() ? 1 : 0)));
    std::memcpy(blocks_.back().get(), bytes.data(), bytes.size());
    pointers_.push_back(blocks_.back().get());
    table_ = HandleTable{pointers_.data(), static_cast<uint32_t>(pointers_.size())};
    return table_.count;
  }

  Value Character(const std::string& text) {
    return Value{.type = kTypeCharacter,
                 .length = static_cast<uint32_t>(text.size()),
                 .handle = Store(text)};
  }

  // A new object; its id is what the object field of a value record holds.
  Value NewObject() {
    const uint32_t id = static_cast<uint32_t>(objects_.size() + 1);
    objects_[id];
    return Value{.type = kTypeObject, .object = id};
  }

  // Fields of the packed records are copied out before use: binding a
  // reference to one would be a misaligned reference.
  std::map<std::string, Value>& Properties(const Value& object) {
    const uint32_t id = object.object;
    return objects_.at(id);
  }

  // Calls `function` with (object, name, value); returns the function's
  // result, logical true when it set none.
  Value Call(LibraryFunction function, Value object, Value name, Value value) {
    ParameterBlock block{};
    block.count = 3;
    block.parameters[0] = object;
    block.parameters[1] = name;
    block.parameters[2] = value;
    lastBlock_ = &block;
    result_.reset();
    function(&block);
    lastBlock_ = nullptr;
    if (result_) return *result_;
    return Value{.type = kTypeLogical, .length = 1};
  }

  int setPropertyCalls = 0;
  std::string lastName;  // as the host read it, up to its terminating zero
  bool valueRecordWasParameter = false;
  int32_t lastFlags = 0;

 private:
  static int32_t Service(int32_t service, void* arguments) {
    HostDouble& host = *current_;
    if (service == kServiceReturnValue) {
      host.result_ = *static_cast<const Value*>(arguments);
      return 0;
    }
    if (service == kServiceSetObjectProperty) {
      return host.SetProperty(*static_cast<SetPropertyArguments*>(arguments));
    }
    return -1;
  }

  int32_t SetProperty(const SetPropertyArguments& a) {
    ++setPropertyCalls;
    lastName = a.name;
    lastFlags = a.flags;
    valueRecordWasParameter = lastBlock_ != nullptr && a.object == &lastBlock_->parameters[0] &&
                              a.value == &lastBlock_->parameters[2];
    const uint32_t id = a.object->object;
    if (a.object->type != kTypeObject || !objects_.count(id) || !ValidName(lastName)) {
      return 1;
    }
    auto& properties = objects_[id];
    if (!properties.count(lastName) && a.flags != kAddIfMissing) return 1;
    properties[lastName] = *a.value;
    return 0;
  }

  static bool ValidName(const std::string& name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    for (unsigned char c : name) {
      if (!std::isalnum(c) && c != '_') return false;
    }
    return true;
  }

  static inline thread_local HostDouble* current_ = nullptr;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::vector<void*> pointers_;
  HandleTable table_{nullptr, 0};
  std::map<uint32_t, std::map<std::string, Value>> objects_;
  ParameterBlock* lastBlock_ = nullptr;
  std::optional<Value> result_;
};

}  // namespace quarvel::foxpro::testing
