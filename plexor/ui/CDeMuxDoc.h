#pragma once
// A demultiplexing document: a multiplexed stream opened for its configurations (read one period at a
// time) and split into the TS of one of them.

#include "plexor/core/CDemuxReader.h"
#include "plexor/ui/CPlexorUiDoc.h"

namespace plexor::ui {

class CDeMuxDoc : public CPlexorUiDoc {
public:
    CDeMuxDoc() : CPlexorUiDoc(kModeDemux) {}

    int Open(const std::string& path, IPlexorUi& ui) override;
    bool MorePeriodsMayFollow() const override { return !m_reader.AtEnd(); }
    int ReadNextPeriod(IPlexorUi& ui) override;

private:
    CDemuxReader m_reader;
};

}  // namespace plexor::ui
