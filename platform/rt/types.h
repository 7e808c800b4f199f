#pragma once
// The runtime's integer types, with the widths the 4GL gives them. Record
// fields of these types are rt::Byte, rt::Short, ... (layout.h), which keep
// the same widths without alignment.

#include <cstdint>

namespace rt {

using BYTE = std::uint8_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;

}  // namespace rt
