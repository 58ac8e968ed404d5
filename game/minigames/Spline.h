#pragma once
// Time-keyed curves for the puzzles' movements and fades: a cubic Hermite
// curve through keys sorted by time, whose tangents come from the
// neighbouring keys and each key's tension (0 the incoming difference, 1 the
// outgoing one). Instantiated over FloatVector (positions) and float
// (angles, alphas, offsets); values compare through AreValuesEqual, so two
// vector keys closer than 0.001 in each coordinate count as equal and a
// float pair must be exactly equal.
//
// Everything is computed in single precision. A segment whose two keys share
// a time has no length to divide by: it gives the later key's value.
#include "core/math/Vector.h"
#include "game/play/views/Geometry.h"

#include <concepts>
#include <cstddef>
#include <vector>

namespace game {

template <typename T>
class TSplineFunc {
public:
    struct Key {
        float Time = 0.0f;
        T Value{};
        float Tension = 0.0f;
    };

    TSplineFunc() = default;
    virtual ~TSplineFunc() = default;

    // After every key of the same or an earlier time.
    void AddKey(float time, const T& value, float tension = 0.0f)
    {
        m_Keys.insert(m_Keys.begin() + static_cast<std::ptrdiff_t>(InsertionPoint(time)), Key{time, value, tension});
    }

    // Overwrites a key's time and value (its tension stays). A key whose time
    // changed moves to keep the order, after the keys that share its new time,
    // as AddKey would place it. False for an index past the end.
    bool SetKey(std::size_t index, float time, const T& value)
    {
        if (index >= m_Keys.size()) return false;
        Key key = m_Keys[index];
        key.Time = time;
        key.Value = value;
        m_Keys.erase(m_Keys.begin() + static_cast<std::ptrdiff_t>(index));
        m_Keys.insert(m_Keys.begin() + static_cast<std::ptrdiff_t>(InsertionPoint(time)), key);
        return true;
    }

    // Positions are rebuilt for each new movement.
    void Clear() requires std::same_as<T, vx::misc::FloatVector> { m_Keys.clear(); }

    T Evaluate(float t) const
    {
        T result{};
        float s = 0.0f;
        const std::size_t i = FindSpan(t, result, s);
        if (i == 0) return result;
        const T& a = m_Keys[i - 1].Value;
        const T& b = m_Keys[i].Value;
        const T ta = Tangent(i - 1);
        const T tb = Tangent(i);
        const T ca = a * 2.0f - b * 2.0f + ta + tb;
        const T cb = a * -3.0f + b * 3.0f - ta * 2.0f - tb;
        return ca * (s * s * s) + cb * (s * s) + ta * s + a;
    }

    // Straight lines between the keys, with the same segment search.
    T EvaluateLinear(float t) const requires std::same_as<T, vx::misc::FloatVector>
    {
        T result{};
        float s = 0.0f;
        const std::size_t i = FindSpan(t, result, s);
        if (i == 0) return result;
        return m_Keys[i - 1].Value + (m_Keys[i].Value - m_Keys[i - 1].Value) * s;
    }

    std::size_t GetKeyCount() const { return m_Keys.size(); }
    const Key& GetKey(std::size_t index) const { return m_Keys[index]; }

private:
    std::size_t InsertionPoint(float time) const
    {
        std::size_t at = 0;
        while (at < m_Keys.size() && !(m_Keys[at].Time > time)) ++at;
        return at;
    }

    // The end key of t's segment: the first key from 1 on whose time is not
    // before t, so a t before key 0 extrapolates the first segment. 0: none
    // (after the last key, or fewer than two keys).
    std::size_t FindSegment(float t) const
    {
        for (std::size_t i = 1; i < m_Keys.size(); ++i)
            if (t <= m_Keys[i].Time) return i;
        return 0;
    }

    // The end key of t's segment and t's place in it (s, below 0 before key
    // 0); 0 when the result is already known: past the last key or with
    // fewer than two keys the last value (zero without keys), between equal
    // values or within no time the later key's value.
    std::size_t FindSpan(float t, T& result, float& s) const
    {
        const std::size_t i = FindSegment(t);
        if (i == 0) {
            if (!m_Keys.empty()) result = m_Keys.back().Value;
            return 0;
        }
        const Key& a = m_Keys[i - 1];
        const Key& b = m_Keys[i];
        const float span = b.Time - a.Time;
        if (AreValuesEqual(&a.Value, &b.Value, static_cast<int>(sizeof(T))) || span == 0.0f) {
            result = b.Value;
            return 0;
        }
        s = (t - a.Time) / span;
        return i;
    }

    // Zero at the two ends; inside, between the incoming and the outgoing
    // difference by the key's tension.
    T Tangent(std::size_t j) const
    {
        if (j == 0 || j + 1 >= m_Keys.size()) return T{};
        const T d0 = m_Keys[j].Value - m_Keys[j - 1].Value;
        const T d1 = m_Keys[j + 1].Value - m_Keys[j].Value;
        return d0 + (d1 - d0) * m_Keys[j].Tension;
    }

    std::vector<Key> m_Keys;
};

} // namespace game
