// The ALSA bridge: a thread that reads the sequencer and puts the events of every
// USB MIDI device's ports into the cluster named after the device (CamdUsbClusterName).
// A port belongs to a device when its sequencer client sits on the device's sound
// card. Ports that come later (a device plugged in) are taken when they appear; a
// port that goes away (a device unplugged) is forgotten. Without the sequencer the
// bridge is absent, and says so once.
#include "bridge_sources.h"
#include "camd_private.h"

#include <algorithm>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <poseidon/usbtree.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace camd_private {

namespace {

constexpr const char* kSequencerDevice = "/dev/snd/seq";
constexpr ULONG kClusterNameSize = 100;
constexpr int kPollMillis = 500;

struct Bridge {
    std::mutex lock; // users, thread and the sequencer handle
    int users = 0;
    bool saidAbsent = false;
    snd_seq_t* seq = nullptr;
    int port = -1;
    int wake[2] = {-1, -1};
    std::thread thread;
    BridgeSources sources; // the thread's own once it runs
};

Bridge& TheBridge()
{
    static Bridge* bridge = new Bridge;
    return *bridge;
}

void SayAbsent(Bridge& bridge, const char* why)
{
    if (!bridge.saidAbsent) {
        bridge.saidAbsent = true;
        KPrintF("camd: no ALSA sequencer (%s): USB MIDI devices are not heard\n", why);
    }
}

// The cluster of each sound card that belongs to a USB MIDI device.
std::map<int, std::string> MidiCards()
{
    std::map<int, std::string> cards;
    for (const poseidon_private::UsbDeviceInfo& device :
         poseidon_private::ReadUsbDevices(poseidon_private::SysfsRoot())) {
        const int card = poseidon_private::CardOf(device);
        const bool midi = std::any_of(device.interfaces.begin(), device.interfaces.end(),
                                      poseidon_private::IsUsbMidiInterface);
        if (card >= 0 && midi) {
            char name[kClusterNameSize];
            CamdUsbClusterName(poseidon_private::ProductNameOf(device).c_str(), name, sizeof name);
            cards.emplace(card, name);
        }
    }
    return cards;
}

void TakePort(Bridge& bridge, const std::map<int, std::string>& cards, int client, int port)
{
    snd_seq_client_info_t* clientInfo;
    snd_seq_port_info_t* portInfo;
    snd_seq_client_info_alloca(&clientInfo);
    snd_seq_port_info_alloca(&portInfo);
    if (snd_seq_get_any_client_info(bridge.seq, client, clientInfo) < 0 ||
        snd_seq_get_any_port_info(bridge.seq, client, port, portInfo) < 0) {
        return;
    }
    auto card = cards.find(snd_seq_client_info_get_card(clientInfo));
    const unsigned wanted = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
    if (card == cards.end() || (snd_seq_port_info_get_capability(portInfo) & wanted) != wanted ||
        bridge.sources.Has(client, port)) {
        return;
    }
    if (snd_seq_connect_from(bridge.seq, bridge.port, client, port) >= 0) {
        bridge.sources.Add(client, port, card->second);
    }
}

void TakeAllPorts(Bridge& bridge)
{
    const std::map<int, std::string> cards = MidiCards();
    snd_seq_client_info_t* clientInfo;
    snd_seq_port_info_t* portInfo;
    snd_seq_client_info_alloca(&clientInfo);
    snd_seq_port_info_alloca(&portInfo);
    snd_seq_client_info_set_client(clientInfo, -1);
    while (snd_seq_query_next_client(bridge.seq, clientInfo) >= 0) {
        const int client = snd_seq_client_info_get_client(clientInfo);
        snd_seq_port_info_set_client(portInfo, client);
        snd_seq_port_info_set_port(portInfo, -1);
        while (snd_seq_query_next_port(bridge.seq, portInfo) >= 0) {
            TakePort(bridge, cards, client, snd_seq_port_info_get_port(portInfo));
        }
    }
}

void Serve(Bridge& bridge, snd_seq_event_t* ev)
{
    if (ev->type == SND_SEQ_EVENT_PORT_START) {
        TakePort(bridge, MidiCards(), ev->data.addr.client, ev->data.addr.port);
    } else {
        bridge.sources.Serve(ev);
    }
}

void Run(Bridge* bridge)
{
    const int count = snd_seq_poll_descriptors_count(bridge->seq, POLLIN);
    std::vector<pollfd> fds(static_cast<std::size_t>(count) + 1);
    for (;;) {
        snd_seq_poll_descriptors(bridge->seq, fds.data(), static_cast<unsigned>(count), POLLIN);
        fds[count] = {bridge->wake[0], POLLIN, 0};
        if (poll(fds.data(), fds.size(), kPollMillis) < 0 && errno != EINTR) {
            return;
        }
        if (fds[count].revents != 0) {
            return; // the last receiver has gone
        }
        // Non-blocking: the loop ends when the sequencer has nothing more for us (or
        // dropped events it had no room for; the next round goes on).
        snd_seq_event_t* ev = nullptr;
        while (snd_seq_event_input(bridge->seq, &ev) >= 0 && ev != nullptr) {
            Serve(*bridge, ev);
        }
    }
}

// Callers hold the bridge's lock.
void Close(Bridge& bridge)
{
    if (bridge.seq != nullptr) {
        snd_seq_close(bridge.seq);
        bridge.seq = nullptr;
    }
    for (int& fd : bridge.wake) {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }
    bridge.sources.Clear();
}

// Callers hold the bridge's lock.
void Start(Bridge& bridge)
{
    if (access(kSequencerDevice, R_OK | W_OK) != 0) {
        SayAbsent(bridge, kSequencerDevice);
        return;
    }
    if (snd_seq_open(&bridge.seq, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0) {
        bridge.seq = nullptr;
        SayAbsent(bridge, "it does not open");
        return;
    }
    snd_seq_set_client_name(bridge.seq, "Harmorel");
    bridge.port = snd_seq_create_simple_port(bridge.seq, "MIDI in",
                                             SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                             SND_SEQ_PORT_TYPE_APPLICATION);
    if (bridge.port < 0 || pipe2(bridge.wake, O_CLOEXEC) != 0) {
        Close(bridge);
        SayAbsent(bridge, "no port of our own");
        return;
    }
    snd_seq_connect_from(bridge.seq, bridge.port, SND_SEQ_CLIENT_SYSTEM,
                         SND_SEQ_PORT_SYSTEM_ANNOUNCE);
    TakeAllPorts(bridge);
    try {
        bridge.thread = std::thread(Run, &bridge);
    } catch (const std::system_error&) {
        Close(bridge);
        SayAbsent(bridge, "no thread");
    }
}

// Callers hold the bridge's lock.
void Stop(Bridge& bridge)
{
    if (bridge.thread.joinable()) {
        const char wake = 1;
        (void)!write(bridge.wake[1], &wake, 1);
        bridge.thread.join();
    }
    Close(bridge);
}

} // namespace

void BridgeRetain()
{
    Bridge& bridge = TheBridge();
    std::lock_guard guard(bridge.lock);
    if (bridge.users++ == 0) {
        Start(bridge);
    }
}

void BridgeRelease()
{
    Bridge& bridge = TheBridge();
    std::lock_guard guard(bridge.lock);
    if (bridge.users > 0 && --bridge.users == 0) {
        Stop(bridge);
    }
}

} // namespace camd_private
