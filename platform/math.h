// Small vector, quaternion, matrix and colour types shared by the game and the engine.
#pragma once

#include <algorithm>
#include <cmath>

namespace tb {

// Value types for placing, turning and colouring things, passed by value and free of shared state.
// Vectors carry positions and directions, quaternions carry rotations, and Mat4::trs folds both
// and a scale into one matrix. Angles enter and leave in degrees and are turned into radians just
// before the trigonometry. Products of rotations or matrices apply the right-hand factor first, so
// their order matters. View space looks down -z, although Vec3::forward is +z.
constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    Vec3& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vec3&) const = default;
    // Indexes other than 0 and 1 give z; there is no range check.
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 down() { return {0, -1, 0}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
};

constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}
constexpr float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 mul(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline float length(Vec3 v) {
    return std::sqrt(dot(v, v));
}
inline Vec3 normalize(Vec3 v) {
    float l = length(v);
    // A zero vector has no direction and comes back as zero, which avoids a division by zero.
    // Callers must expect a result that is not of unit length.
    return l > 0 ? v / l : Vec3{};
}
inline float distance(Vec3 a, Vec3 b) {
    return length(a - b);
}
// t is not clamped: 0 gives a, 1 gives b up to rounding, and values outside that range go on along
// the line.
constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
// Rounds each coordinate to the nearest multiple of step (used to snap to the tile lattice).
inline Vec3 roundTo(Vec3 v, float step) {
    // Halves round away from zero, so with step 1 a 2.5 becomes 3 and -2.5 becomes -3. With step
    // 0.5, 1.3 becomes 2.6, then 3, then 1.5. The step must not be zero.
    return {std::round(v.x / step) * step, std::round(v.y / step) * step,
            std::round(v.z / step) * step};
}

// Unit quaternion; right-handed: a positive turn about +z carries +x toward +y,
// about +x carries +y toward +z.
struct Quat {
    float w = 1, x = 0, y = 0, z = 0;
    constexpr Quat() = default;
    constexpr Quat(float w_, float x_, float y_, float z_) : w(w_), x(x_), y(y_), z(z_) {}
    static constexpr Quat identity() { return {}; }

    // A quaternion holds the sine and cosine of half the angle: 90 degrees about y gives about
    // (0.707, 0, 0.707, 0). The axis may have any length but zero.
    static Quat angleAxis(float degrees, Vec3 axis) {
        Vec3 a = normalize(axis);
        float h = degrees * kDegToRad * 0.5f;
        float s = std::sin(h);
        return {std::cos(h), a.x * s, a.y * s, a.z * s};
    }
    // Euler angles in degrees, applied about z first, then x, then y (world axes).
    static Quat euler(Vec3 deg) {
        // The rightmost factor acts first, which gives the z, x, y order. toEuler relies on this
        // exact product, so the two must change together.
        return angleAxis(deg.y, {0, 1, 0}) * angleAxis(deg.x, {1, 0, 0}) *
               angleAxis(deg.z, {0, 0, 1});
    }
    static Quat euler(float x, float y, float z) { return euler(Vec3{x, y, z}); }

    constexpr Quat operator*(const Quat& q) const {
        return {w * q.w - x * q.x - y * q.y - z * q.z, w * q.x + x * q.w + y * q.z - z * q.y,
                w * q.y - x * q.z + y * q.w + z * q.x, w * q.z + x * q.y - y * q.x + z * q.w};
    }
    // Gives the same vector as q * v * conjugate(q) with two cross products instead of two
    // quaternion products. It holds only for a unit quaternion; another length would distort the
    // vector.
    Vec3 operator*(Vec3 v) const {
        Vec3 u{x, y, z};
        Vec3 t = cross(u, v) * 2.0f;
        return v + t * w + cross(u, t);
    }
    // Equals the inverse only while the quaternion has unit length.
    constexpr Quat conjugate() const { return {w, -x, -y, -z}; }
    Quat normalized() const {
        float l = std::sqrt(w * w + x * x + y * y + z * z);
        return l > 0 ? Quat{w / l, x / l, y / l, z / l} : Quat{};
    }
    constexpr bool operator==(const Quat&) const = default;

    // Inverse of euler(): angles in degrees, each in [0, 360).
    Vec3 toEuler() const {
        // Rotation matrix elements of the unit quaternion.
        float m12 = 2 * (y * z - w * x);  // row 1, column 2
        // In the y * x * z product this element is minus the sine of the x angle. Rounding can
        // push it slightly past 1, where asin would give NaN, hence the clamp.
        float sx = std::clamp(-m12, -1.0f, 1.0f);
        float ax = std::asin(sx);
        float ay, az;
        // Within about 0.26 degrees of a quarter turn about x, both arguments of the usual atan2
        // calls come close to zero and the angles turn to noise, so another pair of elements is
        // read there.
        if (std::fabs(sx) < 0.99999f) {
            ay = std::atan2(2 * (x * z + w * y), 1 - 2 * (x * x + y * y));
            az = std::atan2(2 * (x * y + w * z), 1 - 2 * (x * x + z * z));
        } else {
            // Gimbal lock: put the whole turn about y.
            ay = std::atan2(-2 * (x * z - w * y), 1 - 2 * (y * y + z * z));
            az = 0;
        }
        // asin gives x in -90 to 90, so a turn of -30 is reported as 330. Values within 0.0005 of
        // a full turn become 0, so that a tiny negative rounding error does not read as almost
        // 360.
        auto wrap = [](float d) {
            d = std::fmod(d, 360.0f);
            if (d < 0) d += 360.0f;
            if (d >= 359.9995f) d = 0;
            return d;
        };
        return {wrap(ax * kRadToDeg), wrap(ay * kRadToDeg), wrap(az * kRadToDeg)};
    }
};

// Angle in degrees between two rotations.
inline float angleBetween(const Quat& a, const Quat& b) {
    // The product is the turn that leads from a to b. q and -q are the same rotation, so the sign
    // of w is dropped and the result stays within 0 to 180: for 0 and 270 degrees about y, w is
    // -0.707 and the answer is 90.
    Quat d = a.conjugate() * b;
    float w = std::clamp(std::fabs(d.w), 0.0f, 1.0f);
    return 2.0f * std::acos(w) * kRadToDeg;
}

// Column-major 4x4 matrix (m[column * 4 + row]), as GL expects it.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Mat4 identity() { return {}; }
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    // Equals translation * rotation * scale: each rotation column is multiplied by its own axis
    // scale, so points are scaled first, then turned, then moved. r must be a unit quaternion. The
    // bottom row stays as the identity left it.
    static Mat4 trs(Vec3 t, const Quat& r, Vec3 s) {
        Mat4 o;
        float xx = r.x * r.x, yy = r.y * r.y, zz = r.z * r.z;
        float xy = r.x * r.y, xz = r.x * r.z, yz = r.y * r.z;
        float wx = r.w * r.x, wy = r.w * r.y, wz = r.w * r.z;
        o.at(0, 0) = (1 - 2 * (yy + zz)) * s.x;
        o.at(1, 0) = 2 * (xy + wz) * s.x;
        o.at(2, 0) = 2 * (xz - wy) * s.x;
        o.at(0, 1) = 2 * (xy - wz) * s.y;
        o.at(1, 1) = (1 - 2 * (xx + zz)) * s.y;
        o.at(2, 1) = 2 * (yz + wx) * s.y;
        o.at(0, 2) = 2 * (xz + wy) * s.z;
        o.at(1, 2) = 2 * (yz - wx) * s.z;
        o.at(2, 2) = (1 - 2 * (xx + yy)) * s.z;
        o.at(0, 3) = t.x;
        o.at(1, 3) = t.y;
        o.at(2, 3) = t.z;
        return o;
    }
    // The result applies b first, then this matrix. It is gathered in a separate matrix because
    // each element still needs the old values.
    Mat4 operator*(const Mat4& b) const {
        Mat4 o;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += at(r, k) * b.at(k, c);
                o.at(r, c) = s;
            }
        return o;
    }
    // Leaves out the bottom row and does not divide by w, so it suits matrices such as those of
    // trs and lookAt, but not a perspective projection.
    Vec3 transformPoint(Vec3 p) const {
        return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
                at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
                at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
    }
    // Skips the translation column, as directions and offsets do not depend on the origin. Scale
    // still applies, so a unit vector may change length.
    Vec3 transformVector(Vec3 v) const {
        return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z,
                at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
                at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
    }
    static Mat4 perspective(float fovYDeg, float aspect, float nearZ, float farZ) {
        Mat4 o;
        float f = 1.0f / std::tan(fovYDeg * kDegToRad * 0.5f);
        o.at(0, 0) = f / aspect;
        o.at(1, 1) = f;
        o.at(2, 2) = (farZ + nearZ) / (nearZ - farZ);
        o.at(2, 3) = 2 * farZ * nearZ / (nearZ - farZ);
        // Makes w equal to -z, so the later division by w shrinks distant things. After it, depth
        // is -1 at nearZ and 1 at farZ.
        o.at(3, 2) = -1;
        o.at(3, 3) = 0;
        return o;
    }
    // Maps the box to -1 to 1 on each axis: with l = 0 and r = 800, x = 0 lands on -1 and x = 800
    // on 1. Opposite bounds must differ, or the divisions fail.
    static Mat4 orthographic(float l, float r, float b, float t, float n, float f) {
        Mat4 o;
        o.at(0, 0) = 2 / (r - l);
        o.at(1, 1) = 2 / (t - b);
        o.at(2, 2) = -2 / (f - n);
        o.at(0, 3) = -(r + l) / (r - l);
        o.at(1, 3) = -(t + b) / (t - b);
        o.at(2, 3) = -(f + n) / (f - n);
        return o;
    }
    // View matrix of a camera at eye looking at target.
    static Mat4 lookAt(Vec3 eye, Vec3 target, Vec3 up) {
        Vec3 f = normalize(target - eye);
        // up need not be perpendicular to the view, but must not be parallel to it: the cross
        // product would then be zero and leave no sideways axis.
        Vec3 s = normalize(cross(f, up));
        Vec3 u = cross(s, f);
        Mat4 o;
        o.at(0, 0) = s.x, o.at(0, 1) = s.y, o.at(0, 2) = s.z;
        o.at(1, 0) = u.x, o.at(1, 1) = u.y, o.at(1, 2) = u.z;
        o.at(2, 0) = -f.x, o.at(2, 1) = -f.y, o.at(2, 2) = -f.z;
        // Each dot product moves the eye to the origin, measured along the camera's own axes.
        o.at(0, 3) = -dot(s, eye);
        o.at(1, 3) = -dot(u, eye);
        o.at(2, 3) = dot(f, eye);
        return o;
    }
};

// RGBA colour, components in [0, 1].
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    // The engine's yellow: (1, 0.92, 0.016).
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color rgb8(int r, int g, int b, int a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }

    // h, s, v in [0, 1].
    static Color fromHSV(float h, float s, float v) {
        // Hue is a circle, so whole turns are dropped: 1 becomes 0 and -0.25 becomes 0.75.
        h = h - std::floor(h);
        float c = v * s;
        float hp = h * 6.0f;
        // The second strongest channel rises and falls across neighbouring sectors. For h = 0.25
        // with s = v = 1, hp is 1.5 and x is 0.5; sector 1 then gives (0.5, 1, 0).
        float x = c * (1 - std::fabs(std::fmod(hp, 2.0f) - 1));
        float r1 = 0, g1 = 0, b1 = 0;
        // The remainder folds hp = 6, which rounding can produce from a tiny negative hue, back to
        // red.
        int sector = static_cast<int>(hp) % 6;
        switch (sector) {
            case 0:
                r1 = c, g1 = x;
                break;
            case 1:
                r1 = x, g1 = c;
                break;
            case 2:
                g1 = c, b1 = x;
                break;
            case 3:
                g1 = x, b1 = c;
                break;
            case 4:
                r1 = x, b1 = c;
                break;
            default:
                r1 = c, b1 = x;
                break;
        }
        float m = v - c;
        return {r1 + m, g1 + m, b1 + m, 1};
    }
    // Returns h, s, v in [0, 1] as x, y, z.
    Vec3 toHSV() const {
        float mx = std::max({r, g, b}), mn = std::min({r, g, b});
        float d = mx - mn;
        float h = 0;
        // Greys have no hue and keep 0, which also avoids dividing by a zero spread.
        if (d > 0) {
            if (mx == r)
                h = std::fmod((g - b) / d, 6.0f);
            else if (mx == g)
                h = (b - r) / d + 2;
            else
                h = (r - g) / d + 4;
            h /= 6.0f;
            // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.5 / 6, about -0.083,
            // which wraps to 0.917.
            if (h < 0) h += 1;
        }
        return {h, mx > 0 ? d / mx : 0, mx};
    }
    static Color lerp(Color a, Color b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                a.a + (b.a - a.a) * t};
    }
};

}  // namespace tb
