// Basic types of the platform interfaces. Every message field and tag value is
// pointer-sized (IPTR); fixed-width types keep the widths where arithmetic needs them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

using IPTR = std::uintptr_t;
using SIPTR = std::intptr_t;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using UWORD = std::uint16_t;
using WORD = std::int16_t;
using UBYTE = std::uint8_t;
using BYTE = std::int8_t;
using UQUAD = std::uint64_t;
using QUAD = std::int64_t;
using APTR = void*;
using STRPTR = char*;
using CONST_STRPTR = const char*;
using BOOL = std::int16_t;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// Any argument of a variadic method or tag call becomes one pointer-sized slot.
template <typename T> constexpr IPTR ToIPTR(T value)
{
    if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>) {
        return reinterpret_cast<IPTR>(value);
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<IPTR>(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_signed_v<T>) {
        // Sign-extend so that -1 stays -1 in a pointer-sized slot.
        return static_cast<IPTR>(static_cast<SIPTR>(value));
    } else {
        return static_cast<IPTR>(value);
    }
}
