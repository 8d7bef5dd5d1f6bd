// AmigaDOS patterns: "#?" any text, "?" one character, "#x" any count of x, "(a|b)"
// alternatives, "~x" anything x does not match, "[a-z]" and "[~a-z]" sets, "'" takes
// the next character as it is. The parsed form is the pattern with its letters folded;
// matching parses it again into nodes and follows, node by node, the set of positions
// in the text where a match can stand, so no pattern costs more than a polynomial.
#include "dos_private.h"

#include <bitset>
#include <cstring>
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
};

// Positions in the text (0 to its length) where a partial match can stand.
using Positions = std::vector<char>;

class Matcher {
public:
    explicit Matcher(const char* text)
    {
        for (const char* c = text; *c != '\0'; ++c) {
            text_.push_back(Fold(static_cast<unsigned char>(*c)));
        }
    }

    bool Matches(const std::vector<Sequence>& alternatives)
    {
        Positions start(text_.size() + 1, 0);
        start[0] = 1;
        return MatchAlternatives(alternatives, start)[text_.size()] != 0;
    }

private:
    Positions MatchAlternatives(const std::vector<Sequence>& alternatives, const Positions& from)
    {
        Positions to(from.size(), 0);
        for (const Sequence& sequence : alternatives) {
            Positions ends = from;
            for (const Node& node : sequence) {
                ends = MatchNode(node, ends);
            }
            for (std::size_t p = 0; p < to.size(); ++p) {
                to[p] |= ends[p];
            }
        }
        return to;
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

    Positions MatchNode(const Node& node, const Positions& from)
    {
        switch (node.kind) {
        case Node::Kind::Group:
            return MatchAlternatives(node.alternatives, from);
        case Node::Kind::Repeat:
            return MatchRepeat(node.alternatives, from);
        case Node::Kind::Not:
            return MatchNot(node.alternatives, from);
        default:
            break;
        }
        Positions to(from.size(), 0);
        for (std::size_t p = 0; p < text_.size(); ++p) {
            to[p + 1] = from[p] != 0 && MatchesOne(node, text_[p]);
        }
        return to;
    }

    Positions MatchRepeat(const std::vector<Sequence>& child, const Positions& from)
    {
        Positions to = from;
        // "#?" reaches every position from the first one on, without going step by step.
        if (child[0][0].kind == Node::Kind::AnyChar) {
            for (std::size_t p = 1; p < to.size(); ++p) {
                to[p] |= to[p - 1];
            }
            return to;
        }
        Positions frontier = from;
        for (bool grown = true; grown;) {
            const Positions next = MatchAlternatives(child, frontier);
            grown = false;
            for (std::size_t p = 0; p < to.size(); ++p) {
                frontier[p] = next[p] != 0 && to[p] == 0;
                to[p] |= frontier[p];
                grown = grown || frontier[p] != 0;
            }
        }
        return to;
    }

    // From each start, every end where the negated part does not match exactly.
    Positions MatchNot(const std::vector<Sequence>& child, const Positions& from)
    {
        Positions to(from.size(), 0);
        for (std::size_t start = 0; start < from.size(); ++start) {
            if (from[start] == 0) {
                continue;
            }
            Positions single(from.size(), 0);
            single[start] = 1;
            const Positions ends = MatchAlternatives(child, single);
            for (std::size_t end = start; end < to.size(); ++end) {
                to[end] |= ends[end] == 0;
            }
        }
        return to;
    }

    std::vector<unsigned char> text_;
};

} // namespace

LONG ParsePatternNoCase(CONST_STRPTR source, STRPTR dest, LONG destLength)
{
    try {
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
    } catch (...) {
        dos_internal::SetError(ERROR_NO_FREE_STORE);
        return -1;
    }
}

BOOL MatchPatternNoCase(CONST_STRPTR pattern, CONST_STRPTR string)
{
    try {
        if (pattern == nullptr || string == nullptr) {
            return FALSE;
        }
        Parser parser(pattern);
        std::vector<Sequence> alternatives;
        if (!parser.Parse(alternatives)) {
            dos_internal::SetError(ERROR_BAD_TEMPLATE);
            return FALSE;
        }
        return Matcher(string).Matches(alternatives) ? TRUE : FALSE;
    } catch (...) {
        dos_internal::SetError(ERROR_NO_FREE_STORE);
        return FALSE;
    }
}
