// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A QR code's mask chosen as zint chooses it, in a fraction of its time. zint
// scores the eight masks module by module, nine tenths of a QR code's encoding.
// Here the symbol made with mask 0 becomes each of the others by one fixed
// pattern per version (the data modules flipped, the format bits changed), and
// the four penalty rules are counted 64 modules at a time, as zint counts them.

struct zint_symbol;

// s holds a QR code zint made with mask 0 (option_3 1 << 8). Turns it into the
// symbol of the mask zint's own choice takes and returns that mask (0 to 7);
// -1 when s is no such symbol, left as it is.
int chooseQrMask(zint_symbol &s);
