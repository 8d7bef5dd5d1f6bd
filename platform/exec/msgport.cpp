// Message ports: a queue of messages linked through their own nodes (so queueing
// never allocates), and a signal to the port's task on every arrival.
#include "exec_private.h"

#include <mutex>

struct MsgPortPrivate {
    // Guards the queue and the queued messages' links; taken before a task's lock.
    std::mutex lock;
    Node* head = nullptr;
    Node* tail = nullptr;
};

namespace {

void Append(MsgPortPrivate* p, Node* node)
{
    node->ln_Succ = nullptr;
    node->ln_Pred = p->tail;
    if (p->tail != nullptr) {
        p->tail->ln_Succ = node;
    } else {
        p->head = node;
    }
    p->tail = node;
}

void Unlink(MsgPortPrivate* p, Node* node)
{
    (node->ln_Pred != nullptr ? node->ln_Pred->ln_Succ : p->head) = node->ln_Succ;
    (node->ln_Succ != nullptr ? node->ln_Succ->ln_Pred : p->tail) = node->ln_Pred;
    node->ln_Succ = nullptr;
    node->ln_Pred = nullptr;
}

// Queues the message with the given node type; the type is set under the port's
// lock so that CheckIO never sees a reply that is not yet on its port.
void Deliver(MsgPort* port, Message* message, UBYTE type)
{
    {
        std::lock_guard guard(port->mp_Private->lock);
        Append(port->mp_Private, &message->mn_Node);
        exec_private::StoreNodeType(message->mn_Node, type);
    }
    if (port->mp_SigTask != nullptr) {
        Signal(port->mp_SigTask, 1UL << port->mp_SigBit);
    }
}

} // namespace

MsgPort* CreateMsgPort()
{
    BYTE bit = AllocSignal(-1);
    if (bit < 0) {
        return nullptr;
    }
    auto* port = new MsgPort;
    port->mp_Node.ln_Type = NT_MSGPORT;
    port->mp_SigBit = static_cast<UBYTE>(bit);
    port->mp_SigTask = FindTask(nullptr);
    port->mp_Private = new MsgPortPrivate;
    return port;
}

void DeleteMsgPort(MsgPort* port)
{
    if (port == nullptr) {
        return;
    }
    exec_private::FreeTaskSignal(port->mp_SigTask, static_cast<BYTE>(port->mp_SigBit));
    delete port->mp_Private;
    delete port;
}

void PutMsg(MsgPort* port, Message* message)
{
    if (port == nullptr || message == nullptr) {
        return;
    }
    Deliver(port, message, NT_MESSAGE);
}

Message* GetMsg(MsgPort* port)
{
    if (port == nullptr) {
        return nullptr;
    }
    MsgPortPrivate* p = port->mp_Private;
    std::lock_guard guard(p->lock);
    Node* node = p->head;
    if (node == nullptr) {
        return nullptr;
    }
    Unlink(p, node);
    return reinterpret_cast<Message*>(node);
}

void ReplyMsg(Message* message)
{
    if (message == nullptr) {
        return;
    }
    if (message->mn_ReplyPort == nullptr) {
        exec_private::StoreNodeType(message->mn_Node, NT_FREEMSG);
        return;
    }
    Deliver(message->mn_ReplyPort, message, NT_REPLYMSG);
}

Message* WaitPort(MsgPort* port)
{
    if (port == nullptr) {
        return nullptr;
    }
    for (;;) {
        {
            std::lock_guard guard(port->mp_Private->lock);
            if (port->mp_Private->head != nullptr) {
                return reinterpret_cast<Message*>(port->mp_Private->head);
            }
        }
        Wait(1UL << port->mp_SigBit);
    }
}

bool exec_private::RemoveMessage(MsgPort* port, Message* message)
{
    MsgPortPrivate* p = port->mp_Private;
    std::lock_guard guard(p->lock);
    for (Node* node = p->head; node != nullptr; node = node->ln_Succ) {
        if (node == &message->mn_Node) {
            Unlink(p, node);
            return true;
        }
    }
    return false;
}
