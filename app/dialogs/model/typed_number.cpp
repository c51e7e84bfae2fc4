/*
 * Reads a whole text as one signed decimal and writes the output only on success, so a caller's
 * earlier value survives a failure.
 */
#include "app/dialogs/model/typed_number.h"

#include <climits>

namespace dialogs {

bool ParseSignedInt(const std::string& text, int& out) {
    std::size_t i = 0, n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool neg = false;
    if (i < n && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
    if (i >= n || text[i] < '0' || text[i] > '9') return false;
    long long v = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
        v = v * 10 + (text[i++] - '0');
        // Checking after each digit keeps v far from overflowing long long. The sign is applied
        // later, so -2147483648 is refused as well.
        if (v > INT_MAX) return false;
    }
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i != n) return false;
    out = int(neg ? -v : v);
    return true;
}

}  // namespace dialogs
