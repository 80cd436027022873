/*
 * Stands in for the model behind a play window, so that a test can see which calls arrive, in what
 * order and with what numbers. Commands append a line to a log owned by the test, and the playing,
 * recording, paused and stopped queries answer from public fields that the test may write at any
 * time. Stop and SetStoppedFlag also write the stopped field. The device, timer and player queries
 * give fixed answers: no devices and nothing running.
 */
#pragma once

// A play-window model that logs every call it gets by name; its flags are
// set by the test.

#include <string>
#include <vector>

#include "qvcore/panes/iplaywindowmodel.h"

namespace qv::test {

// Every call, by name, in order.
using CallLog = std::vector<std::string>;

class FakeModel final : public IPlayWindowModel {
 public:
  explicit FakeModel(CallLog& log) : m_log(log) {}
  void SetContext(IQVContext*, INotifier*) override { m_log.push_back("SetContext"); }
  // Overwrites the flag with stopsAtOnce. With stopsAtOnce false, GetStoppedFlag answers false
  // after a stop, even if it was true before, until SetStoppedFlag(true) or the test changes it.
  void Stop() override {
    m_log.push_back("Stop");
    stopped = stopsAtOnce;
  }
  void OnPlayFinished(int, int) override { m_log.push_back("OnPlayFinished"); }
  void TogglePause() override { m_log.push_back("TogglePause"); }
  // The range is part of the line: PlayAll(0, 480) logs "PlayAll 0 480". The stave, selection and
  // track calls log only their name.
  bool PlayAll(Tick start, Tick end) override {
    m_log.push_back("PlayAll " + std::to_string(start) + " " + std::to_string(end));
    return true;
  }
  bool PlayStave(Tick, Tick) override {
    m_log.push_back("PlayStave");
    return true;
  }
  bool PlaySelection(Tick, Tick) override {
    m_log.push_back("PlaySelection");
    return true;
  }
  bool PlayTrack(Tick, Tick) override {
    m_log.push_back("PlayTrack");
    return true;
  }
  void Record() override { m_log.push_back("Record"); }
  bool GetStoppedFlag() const override { return stopped; }
  void SetStoppedFlag(bool value) override {
    m_log.push_back(std::string("SetStoppedFlag ") + (value ? "true" : "false"));
    stopped = value;
  }
  bool IsPlaying() const override { return playing; }
  bool IsRecording() const override { return recording; }
  bool IsPaused() const override { return paused; }
  bool CreatePlayer() override {
    m_log.push_back("CreatePlayer");
    return true;
  }
  void CloseDevices() override { m_log.push_back("CloseDevices"); }
  bool HasInputDevice() const override { return false; }
  bool HasOutputDevice() const override { return false; }
  bool IsPlayerPrepared() const override { return false; }
  bool HasMetronomeDevice() const override { return false; }
  bool IsTimerRunning() const override { return false; }
  void BeginRecording() override { m_log.push_back("BeginRecording"); }
  // The calls with empty bodies leave no trace, so a test cannot learn from the log that they were
  // made.
  void EndRecording() override {}
  void StopPlayer() override {}
  void StopRecording() override {}
  void StopTimer() override {}
  void CloseOutput() override {}
  void CloseInputAndThru() override {}
  bool IsPlayerActive() const override { return false; }
  bool IsRefreshRequested() const override { return false; }
  int GetTimerStartDelay() const override { return 0; }
  int GetTimerResolution() const override { return 0; }
  int GetTimerInterval() const override { return 20; }
  Tick GetPlayTick() const override { return 0; }
  void MidiUpdatePlayBar(int first, int second) override {
    m_log.push_back("MidiUpdatePlayBar " + std::to_string(first) + " " + std::to_string(second));
  }
  void RequestRefresh() override { m_log.push_back("RequestRefresh"); }
  void UpdatePlayMarkers() override { m_log.push_back("UpdatePlayMarkers"); }
  void PlayFrom(Tick tick) override {
    m_log.push_back("PlayFrom " + std::to_string(tick));
    playedFrom.push_back(tick);
  }

  bool playing = false;
  bool recording = false;
  bool paused = false;
  bool stopped = true;
  bool stopsAtOnce = true;
  std::vector<Tick> playedFrom;

 private:
  // Held by reference, so the log must outlive the model.
  CallLog& m_log;
};

}  // namespace qv::test
