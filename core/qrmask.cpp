// SPDX-License-Identifier: GPL-2.0-or-later
#include "qrmask.h"

#include <zint.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr int kLargest = 177; // version 40
constexpr int kWords = 3;     // 64-module words of its longest line

// One line of modules, bit i the module i; bits past the line's end stay 0.
template <int N>
struct Line {
    std::uint64_t w[N] = {};

    Line operator&(const Line &o) const { Line r; for (int i = 0; i < N; ++i) r.w[i] = w[i] & o.w[i]; return r; }
    Line operator|(const Line &o) const { Line r; for (int i = 0; i < N; ++i) r.w[i] = w[i] | o.w[i]; return r; }
    Line operator^(const Line &o) const { Line r; for (int i = 0; i < N; ++i) r.w[i] = w[i] ^ o.w[i]; return r; }
    Line operator~() const { Line r; for (int i = 0; i < N; ++i) r.w[i] = ~w[i]; return r; }
    // Bit i becomes module i + k (towards the line's start), 0 past its end.
    Line down(int k) const
    {
        Line r;
        for (int i = 0; i < N; ++i)
            r.w[i] = (w[i] >> k) | (i + 1 < N ? w[i + 1] << (64 - k) : 0);
        return r;
    }
    // Bit i becomes module i - k, 0 before the line's start.
    Line up(int k) const
    {
        Line r;
        for (int i = 0; i < N; ++i)
            r.w[i] = (w[i] << k) | (i > 0 ? w[i - 1] >> (64 - k) : 0);
        return r;
    }
    int count() const
    {
        int n = 0;
        for (int i = 0; i < N; ++i)
            n += ones(w[i]);
        return n;
    }
    // Without the popcount instruction (not in the x86-64 baseline) std::popcount
    // calls into libgcc; this stays inline.
    static int ones(std::uint64_t x)
    {
        x -= (x >> 1) & 0x5555555555555555u;
        x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
        x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fu;
        return int((x * 0x0101010101010101u) >> 56);
    }
    static Line first(int n) // bits 0 .. n-1
    {
        Line r;
        for (int i = 0; i < N; ++i) {
            const int bits = n - 64 * i;
            r.w[i] = bits >= 64 ? ~std::uint64_t(0) : bits > 0 ? (std::uint64_t(1) << bits) - 1 : 0;
        }
        return r;
    }
};

// A symbol's rows and columns as lines, kWords words each.
struct Grid {
    int size = 0;
    std::vector<std::uint64_t> rows, cols; // size lines of kWords words

    void resize(int n)
    {
        size = n;
        rows.assign(size_t(n) * kWords, 0);
        cols.assign(size_t(n) * kWords, 0);
    }
};

Grid read(const zint_symbol &s)
{
    Grid g;
    g.resize(s.width);
    const int bytes = (s.width + 7) / 8;
    for (int row = 0; row < s.width; ++row) {
        std::uint64_t *words = &g.rows[size_t(row) * kWords];
        for (int b = 0; b < bytes; ++b)
            words[b >> 3] |= std::uint64_t(s.encoded_data[row][b]) << (8 * (b & 7));
        for (int k = 0; k < kWords; ++k) // nothing past the row's end
            words[k] &= Line<kWords>::first(s.width).w[k];
        for (int k = 0; k < kWords; ++k)
            for (std::uint64_t w = words[k]; w; w &= w - 1) {
                const int col = 64 * k + std::countr_zero(w);
                g.cols[size_t(col) * kWords + size_t(row >> 6)] |= std::uint64_t(1) << (row & 63);
            }
    }
    return g;
}

// Line i of lines, turned by the same line of delta when there is one.
template <int N>
Line<N> lineAt(const std::vector<std::uint64_t> &lines, const std::vector<std::uint64_t> *delta, int i)
{
    Line<N> l;
    for (int k = 0; k < N; ++k)
        l.w[k] = lines[size_t(i) * kWords + size_t(k)] ^ (delta ? (*delta)[size_t(i) * kWords + size_t(k)] : 0);
    return l;
}

// Rules 1 and 3 along one line: runs of five or more modules of one colour
// score their length less 2; each 1:1:3:1:1 pattern with four light modules
// (or the symbol's edge) before or after it scores 40.
template <int N>
int linePenalty(const Line<N> &m, const Line<N> &pairs, const Line<N> &patterns)
{
    const Line<N> same = ~(m ^ m.down(1)) & pairs;            // module i as module i + 1
    const Line<N> five = same & same.down(1) & same.down(2) & same.down(3); // i .. i + 4 alike
    const Line<N> runStart = five & ~same.up(1);                // ... and i - 1 differs or is outside
    // A run of length L holds L - 4 windows of five: L - 2 = windows + 2 per run.
    int score = five.count() + 2 * runStart.count();
    const Line<N> finder = m & ~m.down(1) & m.down(2) & m.down(3) & m.down(4) & ~m.down(5) & m.down(6) & patterns;
    if (finder.count()) {
        const Line<N> lightBefore = ~(m.up(1) | m.up(2) | m.up(3) | m.up(4));
        const Line<N> lightAfter = ~(m.down(7) | m.down(8) | m.down(9) | m.down(10));
        score += 40 * (finder & (lightBefore | lightAfter)).count();
    }
    return score;
}

// zint's penalty of the symbol whose lines are base ^ delta.
template <int N>
int penalty(const Grid &base, const Grid *delta)
{
    const int n = base.size;
    const Line<N> pairs = Line<N>::first(n - 1), patterns = Line<N>::first(n - 6);
    int score = 0, dark = 0;
    Line<N> above;
    for (int i = 0; i < n; ++i) {
        const Line<N> r = lineAt<N>(base.rows, delta ? &delta->rows : nullptr, i);
        score += linePenalty(r, pairs, patterns);
        dark += r.count();
        if (i > 0) // rule 2: each 2 x 2 block of one colour scores 3
            score += 3 * (~(r ^ r.down(1)) & ~(above ^ above.down(1)) & ~(r ^ above) & pairs).count();
        above = r;
    }
    for (int i = 0; i < n; ++i)
        score += linePenalty(lineAt<N>(base.cols, delta ? &delta->cols : nullptr, i), pairs, patterns);
    // Rule 4, in zint's own arithmetic: 10 per 5 % the dark share lies from half.
    const double percentage = (100.0 * dark) / (n * n);
    score += 10 * int(std::fabs(percentage - 50.0) / 5.0);
    return score;
}

int penaltyOf(const Grid &base, const Grid *delta)
{
    if (base.size <= 64)
        return penalty<1>(base, delta);
    if (base.size <= 128)
        return penalty<2>(base, delta);
    return penalty<3>(base, delta);
}

// What turns a version's mask-0 symbol into its mask-p symbol, whatever the
// data and error correction: the mask patterns differ on the data modules
// only, and the format bits of two masks differ by the same bits at every level.
struct VersionMasks {
    bool ok = false;
    Grid delta[8]; // delta[0] empty
};

bool makeMasks(int version, VersionMasks &out)
{
    Grid made[8];
    for (int p = 0; p < 8; ++p) {
        std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> s(ZBarcode_Create(), ZBarcode_Delete);
        if (!s)
            return false;
        s->symbology = BARCODE_QRCODE;
        s->option_2 = version;
        s->option_3 = (p + 1) << 8;
        const unsigned char one[] = "1";
        if (ZBarcode_Encode(s.get(), one, 1) >= ZINT_ERROR || s->width != 17 + 4 * version
            || s->rows != s->width)
            return false;
        made[p] = read(*s);
    }
    for (int p = 1; p < 8; ++p) {
        Grid &d = out.delta[p];
        d.resize(made[0].size);
        for (size_t i = 0; i < d.rows.size(); ++i) {
            d.rows[i] = made[0].rows[i] ^ made[p].rows[i];
            d.cols[i] = made[0].cols[i] ^ made[p].cols[i];
        }
    }
    out.ok = true;
    return true;
}

const VersionMasks *masksFor(int version)
{
    static std::once_flag once[41];
    static VersionMasks table[41];
    std::call_once(once[version], [version] { makeMasks(version, table[version]); });
    return table[version].ok ? &table[version] : nullptr;
}

bool isQrSymbol(const zint_symbol &s)
{
    return s.width >= 21 && s.width <= kLargest && s.rows == s.width && (s.width - 17) % 4 == 0;
}

} // namespace

int chooseQrMask(zint_symbol &s)
{
    if (!isQrSymbol(s))
        return -1;
    const VersionMasks *masks = masksFor((s.width - 17) / 4);
    if (!masks)
        return -1;
    const Grid made = read(s);
    int best = 0, bestScore = penaltyOf(made, nullptr);
    for (int p = 1; p < 8; ++p) // the first of equal scores wins, as in zint
        if (const int score = penaltyOf(made, &masks->delta[p]); score < bestScore) {
            best = p;
            bestScore = score;
        }
    if (best == 0)
        return 0;
    const Grid &d = masks->delta[best];
    for (int row = 0; row < s.width; ++row)
        for (int col = 0; col < s.width; col += 8) {
            const std::uint64_t word = d.rows[size_t(row) * kWords + size_t(col >> 6)];
            s.encoded_data[row][col >> 3] ^= static_cast<unsigned char>((word >> (col & 63)) & 0xff);
        }
    return best;
}
