#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

// The engine's small fixed vectors: the two channels side by side, or four samples of one, worked on lane by
// lane. With CORVANE_VECTOR_EXTENSIONS (GCC and Clang, the default there) they are the compilers' vector types
// and compile to SSE2 instructions; without, a plain C++ array with the same operators, for any compiler. Both
// do each lane's arithmetic as the scalar type's, in the same order, so the engine's output is the same bit for
// bit either way (the engine is built with floating-point contraction off, so no path fuses a multiply-add).
// Comparisons give masks of -1 (true) and 0 in integer lanes of the same width, as the extensions do; select
// takes a mask where the extensions would use `?:`.

#ifndef CORVANE_VECTOR_EXTENSIONS
#if defined(__GNUC__) || defined(__clang__)
#define CORVANE_VECTOR_EXTENSIONS 1
#else
#define CORVANE_VECTOR_EXTENSIONS 0
#endif
#endif

// For the small per-sample steps a stage's pass calls in its loop, which must compile into the loop.
#if defined(_MSC_VER)
#define CORVANE_ALWAYS_INLINE __forceinline
#elif defined(__GNUC__) || defined(__clang__)
#define CORVANE_ALWAYS_INLINE __attribute__ ((always_inline)) inline
#else
#define CORVANE_ALWAYS_INLINE inline
#endif

namespace lanes
{
#if CORVANE_VECTOR_EXTENSIONS

using Float4 = float __attribute__ ((vector_size (16)));
using Int4 = std::int32_t __attribute__ ((vector_size (16)));
using Double2 = double __attribute__ ((vector_size (16)));
using Int64x2 = std::int64_t __attribute__ ((vector_size (16)));

// Lane by lane: a where the mask is set, b where it is 0.
template <typename Mask, typename V>
inline V select (Mask mask, V a, V b) noexcept
{
    return mask ? a : b;
}

// Each lane's value converted (float to integer truncates toward zero).
template <typename To, typename From>
inline To convert (From x) noexcept
{
    return __builtin_convertvector(x, To);
}

#else

// A lane of the mask type that goes with T: an integer as wide as T, -1 for true.
template <typename T>
using MaskOf = std::conditional_t<sizeof (T) == 8, std::int64_t, std::int32_t>;

template <typename T, int N>
struct Vec
{
    T v[N];

    using Mask = Vec<MaskOf<T>, N>;

    T& operator[] (int i) noexcept { return v[i]; }
    const T& operator[] (int i) const noexcept { return v[i]; }

#define CORVANE_LANE_OPERATOR(op)                                                                                      \
    friend Vec operator op (const Vec& a, const Vec& b) noexcept                                                       \
    {                                                                                                                  \
        Vec r;                                                                                                         \
        for (int i = 0; i < N; ++i)                                                                                    \
            r.v[i] = T (a.v[i] op b.v[i]);                                                                             \
        return r;                                                                                                      \
    }                                                                                                                  \
    friend Vec operator op (const Vec& a, T s) noexcept                                                                \
    {                                                                                                                  \
        Vec r;                                                                                                         \
        for (int i = 0; i < N; ++i)                                                                                    \
            r.v[i] = T (a.v[i] op s);                                                                                  \
        return r;                                                                                                      \
    }                                                                                                                  \
    friend Vec operator op (T s, const Vec& a) noexcept                                                                \
    {                                                                                                                  \
        Vec r;                                                                                                         \
        for (int i = 0; i < N; ++i)                                                                                    \
            r.v[i] = T (s op a.v[i]);                                                                                  \
        return r;                                                                                                      \
    }                                                                                                                  \
    Vec& operator op##= (const Vec& b) noexcept                                                                        \
    {                                                                                                                  \
        return *this = *this op b;                                                                                     \
    }                                                                                                                  \
    Vec& operator op##= (T s) noexcept                                                                                 \
    {                                                                                                                  \
        return *this = *this op s;                                                                                     \
    }
    CORVANE_LANE_OPERATOR (+)
    CORVANE_LANE_OPERATOR (-)
    CORVANE_LANE_OPERATOR (*)
    CORVANE_LANE_OPERATOR (/)
    CORVANE_LANE_OPERATOR (&)
    CORVANE_LANE_OPERATOR (|)
    CORVANE_LANE_OPERATOR (>>)
    CORVANE_LANE_OPERATOR (<<)
#undef CORVANE_LANE_OPERATOR

    friend Vec operator- (const Vec& a) noexcept
    {
        Vec r;
        for (int i = 0; i < N; ++i)
            r.v[i] = -a.v[i];
        return r;
    }

#define CORVANE_LANE_COMPARISON(op)                                                                                    \
    friend Mask operator op (const Vec& a, const Vec& b) noexcept                                                      \
    {                                                                                                                  \
        Mask r;                                                                                                        \
        for (int i = 0; i < N; ++i)                                                                                    \
            r.v[i] = a.v[i] op b.v[i] ? -1 : 0;                                                                        \
        return r;                                                                                                      \
    }                                                                                                                  \
    friend Mask operator op (const Vec& a, T s) noexcept                                                               \
    {                                                                                                                  \
        Mask r;                                                                                                        \
        for (int i = 0; i < N; ++i)                                                                                    \
            r.v[i] = a.v[i] op s ? -1 : 0;                                                                             \
        return r;                                                                                                      \
    }
    CORVANE_LANE_COMPARISON (<)
    CORVANE_LANE_COMPARISON (>)
    CORVANE_LANE_COMPARISON (<=)
    CORVANE_LANE_COMPARISON (>=)
    CORVANE_LANE_COMPARISON (==)
#undef CORVANE_LANE_COMPARISON
};

using Float4 = Vec<float, 4>;
using Int4 = Vec<std::int32_t, 4>;
using Double2 = Vec<double, 2>;
using Int64x2 = Vec<std::int64_t, 2>;

template <typename Mask, typename V>
inline V select (Mask mask, V a, V b) noexcept
{
    V r;
    for (int i = 0; i < int (sizeof (V) / sizeof (a[0])); ++i)
        r[i] = mask[i] ? a[i] : b[i];
    return r;
}

template <typename To, typename From>
inline To convert (From x) noexcept
{
    To r;
    using Element = std::remove_reference_t<decltype (r[0])>;
    for (int i = 0; i < int (sizeof (From) / sizeof (x[0])); ++i)
        r[i] = Element (x[i]);
    return r;
}

#endif

// The same bits seen as another lane type of the same size.
template <typename To, typename From>
inline To bitCast (From x) noexcept
{
    static_assert (sizeof (To) == sizeof (From), "lane types of one size");
    To r;
    std::memcpy (&r, &x, sizeof r);
    return r;
}

// Every lane set to s.
template <typename V, typename T>
inline V broadcast (T s) noexcept
{
    return V{} + s;
}

// As many values as V has lanes, from memory that need not be aligned.
template <typename V, typename T>
inline V load (const T* p) noexcept
{
    V v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

// Lane by lane: the magnitude, and the larger of two.
template <typename V>
inline V magnitude (V v) noexcept
{
    using Element = std::remove_reference_t<decltype (v[0])>;
    return select (v < Element (0), -v, v);
}

template <typename V>
inline V larger (V a, V b) noexcept
{
    return select (a > b, a, b);
}
} // namespace lanes
