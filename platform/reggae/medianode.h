// What every framework object is inside: a node with input and output ports,
// joined to other nodes. Connections change under one graph lock; data flows by
// pulling from the source of an input port, without that lock.
#pragma once

#include <reggae/reggae.h>
#include <vector>

// Sound that lies whole in memory, for outputs that play it in place.
struct PcmView {
    const UBYTE* data = nullptr;
    UQUAD bytes = 0;
    ULONG channels = 2;
    ULONG rate = 44100;
    ULONG bits = 16;
    ULONG volume = 0x10000; // 16.16
};

class MediaNode {
public:
    static constexpr ULONG kMaxPorts = 2;

    virtual ~MediaNode() = default;

    virtual bool IsInput(ULONG port) const { return false; }
    virtual bool IsOutput(ULONG port) const { return false; }

    virtual bool GetPortAttr(ULONG port, IPTR attr, IPTR storage) { return false; }
    virtual bool SetPortAttr(ULONG port, IPTR attr, IPTR value) { return false; }
    virtual ULONG Pull(ULONG port, UBYTE* buffer, ULONG length) { return 0; }
    virtual bool Position(ULONG port, UQUAD* position) { return false; }
    // The sound of an output port as one block of memory, where it is one.
    virtual bool View(ULONG port, PcmView& view) { return false; }
    // The output port delivers from its first byte again.
    virtual void Rewind(ULONG port) {}
    virtual void SignalAtEnd(Task* task, ULONG bit) {}
    virtual bool Start() { return false; }

    // Joins `source`'s output port to this node's input port; false when a port is
    // wrong or the input is taken.
    bool ConnectFrom(MediaNode* source, ULONG sourcePort, ULONG inputPort);
    // Leaves every connection, both ways; for disposal.
    void DisconnectAll();

protected:
    struct Link {
        MediaNode* node = nullptr;
        ULONG port = 0;
    };
    // The source joined to an input port (node NULL when none).
    Link SourceOf(ULONG inputPort) const;
    // Helpers of the input side: ask or pull the source of `inputPort`.
    bool SourceAttr(ULONG inputPort, IPTR attr, IPTR storage) const;
    ULONG PullSource(ULONG inputPort, UBYTE* buffer, ULONG length) const;
    void RewindSource(ULONG inputPort) const;

private:
    struct Consumer {
        ULONG port; // this node's output port
        MediaNode* node;
        ULONG inputPort; // the consumer's
    };
    Link inputs_[kMaxPorts];
    std::vector<Consumer> consumers_;
};

// Storing a port attribute where a caller asked for it; false without storage.
bool StoreULONG(IPTR storage, ULONG value);
bool StoreUQUAD(IPTR storage, UQUAD value);
bool StoreText(IPTR storage, CONST_STRPTR value);
// Sets a creation error slot (the LONG at RGA_ErrorSlot) when the tags name one.
void SetErrorSlot(TagItem* tags, LONG code);
