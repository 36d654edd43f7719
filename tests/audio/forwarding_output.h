// An audio output that hands everything on to another one: a test or a
// benchmark overrides the call it watches and leaves the rest as it is.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "audio/pcm.h"

namespace qom {

class ForwardingOutput : public AudioOutput {
 public:
  explicit ForwardingOutput(std::unique_ptr<AudioOutput> inner) : _inner(std::move(inner)) {}
  bool Open(const PcmFormat& format) override { return _inner->Open(format); }
  bool Write(std::span<const int16_t> samples) override { return _inner->Write(samples); }
  bool Drain() override { return _inner->Drain(); }
  void Pause() override { _inner->Pause(); }
  void Stop() override { _inner->Stop(); }
  void Close() override { _inner->Close(); }

 private:
  std::unique_ptr<AudioOutput> _inner;
};

}  // namespace qom
