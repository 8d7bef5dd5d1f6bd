// AmigaDOS patterns: "#?" any text, "?" one character, "#x" any count of x, "(a|b)"
// alternatives, "~x" anything x does not match, "[a-z]" and "[~a-z]" sets, "'" takes
// the next character as it is. The parsed form is the pattern with its letters folded;
// matching parses it again into nodes and follows, node by node, the set of positions
// in the text where a match can stand. What a repeated or negated part matches from a
// given position is worked out once and kept, so no pattern costs more than a
// polynomial in its length and the text's.
#include "dos_private.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility/utility.h>
#include <vector>

namespace {

// Deeper nesting than this is taken for a damaged pattern, not a reason to recurse.
constexpr int maxDepth = 100;

struct Node;
using Sequence = std::vector<Node>;

struct Node {
    enum class Kind { Literal, AnyChar, Set, Repeat, Not, Group } kind = Kind::Literal;
    unsigned char literal = 0;
    std::bitset<256> set;
    // Group: its alternatives; Repeat and Not: one alternative of one node.
    std::vector<Sequence> alternatives;
    // Numbered in parse order, so the matcher can keep per-node work in plain vectors.
    std::size_t id = 0;
};

unsigned char Fold(unsigned char c)
{
    return static_cast<unsigned char>(ToLower(c));
}

class Parser {
public:
    explicit Parser(const char* text) : text_(reinterpret_cast<const unsigned char*>(text)) {}

    // False for a damaged pattern.
    bool Parse(std::vector<Sequence>& alternatives)
    {
        return ParseAlternatives(alternatives, 0) && *text_ == '\0';
    }

    bool Wild() const { return wild_; }
    std::size_t Nodes() const { return nodes_; }

private:
    bool AtSequenceEnd() const { return *text_ == '\0' || *text_ == '|' || *text_ == ')'; }

    bool ParseAlternatives(std::vector<Sequence>& alternatives, int depth)
    {
        if (depth > maxDepth) {
            return false;
        }
        alternatives.emplace_back();
        while (!AtSequenceEnd() || *text_ == '|') {
            if (*text_ == '|') {
                wild_ = true;
                ++text_;
                alternatives.emplace_back();
            } else {
                alternatives.back().emplace_back();
                if (!ParseItem(alternatives.back().back(), depth)) {
                    return false;
                }
            }
        }
        return true;
    }

    bool ParseItem(Node& node, int depth)
    {
        node.id = nodes_++;
        const unsigned char c = *text_++;
        switch (c) {
        case '#':
        case '~':
            wild_ = true;
            node.kind = c == '#' ? Node::Kind::Repeat : Node::Kind::Not;
            node.alternatives.emplace_back(1);
            return !AtSequenceEnd() && depth < maxDepth &&
                   ParseItem(node.alternatives.back().back(), depth + 1);
        case '?':
            wild_ = true;
            node.kind = Node::Kind::AnyChar;
            return true;
        case '(':
            wild_ = true;
            node.kind = Node::Kind::Group;
            if (!ParseAlternatives(node.alternatives, depth + 1) || *text_ != ')') {
                return false;
            }
            ++text_;
            return true;
        case '[':
            wild_ = true;
            node.kind = Node::Kind::Set;
            return ParseSet(node.set);
        case '\'':
            if (*text_ == '\0') {
                return false;
            }
            node.literal = Fold(*text_++);
            return true;
        default:
            node.literal = Fold(c);
            return true;
        }
    }

    // One character of a set, "'" taking the next as it is.
    bool SetCharacter(unsigned char& c)
    {
        if (*text_ == '\'') {
            ++text_;
        }
        if (*text_ == '\0') {
            return false;
        }
        c = *text_++;
        return true;
    }

    bool ParseSet(std::bitset<256>& set)
    {
        const bool negated = *text_ == '~';
        if (negated) {
            ++text_;
        }
        bool empty = true;
        while (*text_ != ']') {
            unsigned char first = 0;
            if (!SetCharacter(first)) {
                return false;
            }
            unsigned char last = first;
            if (text_[0] == '-' && text_[1] != ']' && text_[1] != '\0') {
                ++text_;
                if (!SetCharacter(last) || last < first) {
                    return false;
                }
            }
            for (unsigned c = first; c <= last; ++c) {
                set.set(Fold(static_cast<unsigned char>(c)));
            }
            empty = false;
        }
        ++text_;
        if (negated) {
            set.flip();
        }
        return !empty;
    }

    const unsigned char* text_;
    bool wild_ = false;
    std::size_t nodes_ = 0;
};

// Positions in the text (0 to its length) where a partial match can stand, one bit each.
class Positions {
public:
    explicit Positions(std::size_t size) : words_((size + 63) / 64, 0), size_(size) {}

    void Set(std::size_t p) { words_[p / 64] |= std::uint64_t{1} << (p % 64); }
    bool Test(std::size_t p) const { return ((words_[p / 64] >> (p % 64)) & 1U) != 0; }
    std::size_t Size() const { return size_; }

    Positions& operator|=(const Positions& other)
    {
        for (std::size_t w = 0; w < words_.size(); ++w) {
            words_[w] |= other.words_[w];
        }
        return *this;
    }

    Positions& operator&=(const Positions& other)
    {
        for (std::size_t w = 0; w < words_.size(); ++w) {
            words_[w] &= other.words_[w];
        }
        return *this;
    }

    // Every position moved one on (a character consumed); the last one falls off.
    Positions Advanced() const
    {
        Positions to(size_);
        std::uint64_t carry = 0;
        for (std::size_t w = 0; w < words_.size(); ++w) {
            to.words_[w] = (words_[w] << 1) | carry;
            carry = words_[w] >> 63;
        }
        to.ClearTail();
        return to;
    }

    // The positions from `start` on that are not set here.
    Positions ComplementFrom(std::size_t start) const
    {
        Positions to(size_);
        for (std::size_t w = 0; w < words_.size(); ++w) {
            to.words_[w] = ~words_[w];
        }
        for (std::size_t w = 0; w < start / 64; ++w) {
            to.words_[w] = 0;
        }
        to.words_[start / 64] &= ~std::uint64_t{0} << (start % 64);
        to.ClearTail();
        return to;
    }

    std::size_t Bytes() const { return words_.size() * sizeof(std::uint64_t); }

private:
    void ClearTail()
    {
        if (size_ % 64 != 0) {
            words_.back() &= (std::uint64_t{1} << (size_ % 64)) - 1;
        }
    }

    std::vector<std::uint64_t> words_;
    std::size_t size_;
};

// Rows kept for repeated and negated parts are bounded, so a very long text under a
// deeply nested pattern runs out of this (ERROR_NO_FREE_STORE), not out of the machine.
constexpr std::size_t rowBudget = std::size_t{64} * 1024 * 1024;

thread_local ULONG lastMatchSteps = 0;

bool OneCharacter(const Node& node)
{
    return node.kind == Node::Kind::Literal || node.kind == Node::Kind::AnyChar ||
           node.kind == Node::Kind::Set;
}

// Steps are passes over one row of positions; each costs the text's length / 64 words.
class Matcher {
public:
    Matcher(const char* text, std::size_t nodes) : accepts_(nodes), rows_(nodes)
    {
        for (const char* c = text; *c != '\0'; ++c) {
            text_.push_back(Fold(static_cast<unsigned char>(*c)));
        }
    }

    bool Matches(const std::vector<Sequence>& alternatives)
    {
        Positions start(Width());
        start.Set(0);
        return Ends(alternatives, start).Test(text_.size());
    }

    std::size_t Steps() const { return steps_; }

private:
    std::size_t Width() const { return text_.size() + 1; }

    Positions Ends(const std::vector<Sequence>& alternatives, const Positions& from)
    {
        Positions to(Width());
        for (const Sequence& sequence : alternatives) {
            Positions ends = from;
            for (const Node& node : sequence) {
                ends = Step(node, ends);
            }
            to |= ends;
        }
        return to;
    }

    Positions Step(const Node& node, const Positions& from)
    {
        ++steps_;
        switch (node.kind) {
        case Node::Kind::Group:
            return Ends(node.alternatives, from);
        case Node::Kind::Repeat:
            return Repeat(node, from);
        case Node::Kind::Not:
            return Not(node, from);
        default: {
            Positions to = from;
            to &= Accepts(node);
            return to.Advanced();
        }
        }
    }

    bool MatchesOne(const Node& node, unsigned char c) const
    {
        switch (node.kind) {
        case Node::Kind::Literal:
            return c == node.literal;
        case Node::Kind::AnyChar:
            return true;
        case Node::Kind::Set:
            return node.set.test(c);
        default:
            return false;
        }
    }

    // Bit p: the text's character p fits this one-character node.
    const Positions& Accepts(const Node& node)
    {
        std::unique_ptr<Positions>& accepts = accepts_[node.id];
        if (!accepts) {
            ++steps_;
            accepts = std::make_unique<Positions>(Width());
            for (std::size_t p = 0; p < text_.size(); ++p) {
                if (MatchesOne(node, text_[p])) {
                    accepts->Set(p);
                }
            }
        }
        return *accepts;
    }

    // Where the part under a repetition or a negation, started at `start`, can end. Each
    // row is worked out once: nested repetitions and negations then cost a polynomial
    // instead of starting again for every position of every enclosing part.
    const Positions& Row(const Node& node, std::size_t start)
    {
        std::vector<std::unique_ptr<Positions>>& rows = rows_[node.id];
        if (rows.empty()) {
            rows.resize(Width());
        }
        if (!rows[start]) {
            Positions from(Width());
            from.Set(start);
            auto row = std::make_unique<Positions>(Ends(node.alternatives, from));
            rowBytes_ += row->Bytes();
            if (rowBytes_ > rowBudget) {
                throw std::bad_alloc();
            }
            rows[start] = std::move(row);
        }
        return *rows[start];
    }

    Positions Repeat(const Node& node, const Positions& from)
    {
        Positions to = from;
        const Node& child = node.alternatives[0][0];
        if (OneCharacter(child)) {
            ++steps_;
            const Positions& accepts = Accepts(child);
            for (std::size_t p = 0; p < text_.size(); ++p) {
                if (to.Test(p) && accepts.Test(p)) {
                    to.Set(p + 1);
                }
            }
            return to;
        }
        // No match ends before it starts, so one pass in text order reaches every position.
        for (std::size_t p = 0; p < Width(); ++p) {
            if (to.Test(p)) {
                ++steps_;
                to |= Row(node, p);
            }
        }
        return to;
    }

    // From each start, every end where the negated part does not match exactly.
    Positions Not(const Node& node, const Positions& from)
    {
        Positions to(Width());
        for (std::size_t p = 0; p < Width(); ++p) {
            if (from.Test(p)) {
                ++steps_;
                to |= Row(node, p).ComplementFrom(p);
            }
        }
        return to;
    }

    std::vector<unsigned char> text_;
    // Both indexed by the node's number.
    std::vector<std::unique_ptr<Positions>> accepts_;
    std::vector<std::vector<std::unique_ptr<Positions>>> rows_;
    std::size_t rowBytes_ = 0;
    std::size_t steps_ = 0;
};

} // namespace

LONG ParsePatternNoCase(CONST_STRPTR source, STRPTR dest, LONG destLength)
{
    return dos_internal::OrNoFreeStore(-1, [&]() -> LONG {
        if (source == nullptr || dest == nullptr) {
            dos_internal::SetError(ERROR_BAD_TEMPLATE);
            return -1;
        }
        const std::size_t length = std::strlen(source);
        if (destLength <= 0 || length >= static_cast<std::size_t>(destLength)) {
            dos_internal::SetError(ERROR_BUFFER_OVERFLOW);
            return -1;
        }
        Parser parser(source);
        std::vector<Sequence> alternatives;
        if (!parser.Parse(alternatives)) {
            dos_internal::SetError(ERROR_BAD_TEMPLATE);
            return -1;
        }
        for (std::size_t i = 0; i <= length; ++i) {
            dest[i] = static_cast<char>(Fold(static_cast<unsigned char>(source[i])));
        }
        return parser.Wild() ? 1 : 0;
    });
}

ULONG dos_internal::LastPatternMatchSteps()
{
    return lastMatchSteps;
}

BOOL MatchPatternNoCase(CONST_STRPTR pattern, CONST_STRPTR string)
{
    lastMatchSteps = 0;
    return dos_internal::OrNoFreeStore(FALSE, [&]() -> BOOL {
        if (pattern == nullptr || string == nullptr) {
            return FALSE;
        }
        Parser parser(pattern);
        std::vector<Sequence> alternatives;
        if (!parser.Parse(alternatives)) {
            dos_internal::SetError(ERROR_BAD_TEMPLATE);
            return FALSE;
        }
        Matcher matcher(string, parser.Nodes());
        const bool matched = matcher.Matches(alternatives);
        lastMatchSteps = static_cast<ULONG>(std::min<std::size_t>(matcher.Steps(), ~ULONG{0}));
        return matched ? TRUE : FALSE;
    });
}
