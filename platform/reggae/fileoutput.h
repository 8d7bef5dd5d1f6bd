// file.output: at RGM_Start, writes what its encoder (port 0) delivers to a file in
// the encoder's container, then signals a task. The file is written beside its
// final name and put in place only when complete, so a failed write leaves an
// earlier file as it was. A file right in T: is the running program's own temporary
// file, which nobody else reads: it is written in place, gathered in memory and
// written out in one piece.
#pragma once

#include <reggae/medianode.h>
#include <sndfile.h>
#include <string>

class FileOutput : public MediaNode {
public:
    FileOutput(std::string linuxPath, bool inPlace) : path_(std::move(linuxPath)), inPlace_(inPlace)
    {
    }

    bool IsInput(ULONG port) const override { return port == 0; }
    void SignalAtEnd(Task* task, ULONG bit) override;
    bool Start() override;

private:
    bool Write();
    bool WriteBeside(SF_INFO& info, const Link& source);
    bool WriteInPlace(SF_INFO& info, const Link& source);

    std::string path_;
    bool inPlace_;
    Task* task_ = nullptr;
    ULONG signals_ = 0;
};

MediaNode* MakeFileOutput(TagItem* tags, LONG* error);
