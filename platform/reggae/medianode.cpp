/*
 * Keeps the links of the graph in both directions: a node's inputs_ names the source of each input
 * port, and the source's consumers_ lists who reads it, so either end can drop the link. Every
 * change or read of links takes the one graph lock; the Source helpers copy a link under the lock
 * and then call the source without it.
 */
#include <algorithm>
#include <mutex>
#include <reggae/medianode.h>
#include <utility/utility.h>

namespace {

// Guards every node's links. Held only while links change or are read, never
// while data flows.
std::mutex& GraphLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

} // namespace

bool MediaNode::ConnectFrom(MediaNode* source, ULONG sourcePort, ULONG inputPort)
{
    if (!source || source == this || !source->IsOutput(sourcePort) || !IsInput(inputPort) ||
        inputPort >= kMaxPorts) {
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(GraphLock());
        // An input takes a single source; a second connection fails and leaves the first in place.
        if (inputs_[inputPort].node) {
            return false;
        }
        // The consumer entry is added first: if push_back throws, inputs_ is still unchanged, so
        // neither side holds half a link.
        try {
            source->consumers_.push_back({sourcePort, this, inputPort});
        } catch (...) {
            return false;
        }
        inputs_[inputPort] = {source, sourcePort};
    }
    // Outside the lock, the source starts over so the new consumer reads from its first byte.
    source->Rewind(sourcePort);
    return true;
}

void MediaNode::DisconnectAll()
{
    std::lock_guard<std::mutex> guard(GraphLock());
    for (ULONG port = 0; port < kMaxPorts; ++port) {
        MediaNode* source = inputs_[port].node;
        if (source) {
            // A source may feed both inputs of this node, so only the entry for this port is
            // removed.
            std::erase_if(source->consumers_,
                          [&](const Consumer& c) { return c.node == this && c.inputPort == port; });
            inputs_[port] = {};
        }
    }
    for (const Consumer& consumer : consumers_) {
        // Consumers lose their input here and then pull 0 bytes instead of reaching this node.
        consumer.node->inputs_[consumer.inputPort] = {};
    }
    consumers_.clear();
}

MediaNode::Link MediaNode::SourceOf(ULONG inputPort) const
{
    if (inputPort >= kMaxPorts) {
        return {};
    }
    std::lock_guard<std::mutex> guard(GraphLock());
    return inputs_[inputPort];
}

bool MediaNode::SourceAttr(ULONG inputPort, IPTR attr, IPTR storage) const
{
    const Link source = SourceOf(inputPort);
    return source.node && source.node->GetPortAttr(source.port, attr, storage);
}

ULONG MediaNode::PullSource(ULONG inputPort, UBYTE* buffer, ULONG length) const
{
    const Link source = SourceOf(inputPort);
    // An input with no source reads as the end of the data.
    return source.node ? source.node->Pull(source.port, buffer, length) : 0;
}

void MediaNode::RewindSource(ULONG inputPort) const
{
    const Link source = SourceOf(inputPort);
    if (source.node) {
        source.node->Rewind(source.port);
    }
}

bool StoreULONG(IPTR storage, ULONG value)
{
    if (!storage) {
        return false;
    }
    *reinterpret_cast<ULONG*>(storage) = value;
    return true;
}

bool StoreUQUAD(IPTR storage, UQUAD value)
{
    if (!storage) {
        return false;
    }
    *reinterpret_cast<UQUAD*>(storage) = value;
    return true;
}

bool StoreText(IPTR storage, CONST_STRPTR value)
{
    if (!storage) {
        return false;
    }
    *reinterpret_cast<CONST_STRPTR*>(storage) = value;
    return true;
}

void SetErrorSlot(TagItem* tags, LONG code)
{
    if (auto* slot = reinterpret_cast<LONG*>(GetTagData(RGA_ErrorSlot, 0, tags))) {
        *slot = code;
    }
}
