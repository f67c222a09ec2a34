// Fixed-size integer names used throughout the kbase, kutil and tstdlib layers.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;
typedef intptr_t intp;
typedef uintptr_t uintp;

#ifndef ARRAYSIZE
template <typename T, size_t N> char (&KbaseArraySizeHelper(T (&)[N]))[N];
#define ARRAYSIZE(a) (sizeof(KbaseArraySizeHelper(a)))
#endif

#define KBASE_PRINTF_FORMAT(fmtarg, firstvararg) __attribute__((format(printf, fmtarg, firstvararg)))
