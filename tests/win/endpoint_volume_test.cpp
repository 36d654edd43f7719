// The system volume against fake Core Audio objects that count their
// references, and once against the system's own.
#include "audio/endpoint_volume_win.h"

#include <windows.h>
#include <audioclient.h>
#include <endpointvolume.h>
#include <mmdeviceapi.h>

#include <gtest/gtest.h>

#include <thread>

#include "common/com_thread_win.h"

namespace qom {
namespace {

// The identifier as published, written out independently of the code.
const GUID kEndpointVolumeIid = {0x5CDF2C82, 0x841E, 0x4546, {0x97, 0x22, 0x0C, 0xF7, 0x40, 0x78, 0x22, 0x9A}};

// The test holds one reference to each fake; whatever the code obtains it
// must give back, and never more.
class Counted {
 public:
  ULONG AddRefImpl() { return ++_refs; }
  // The count never falls below the test's own reference. Obtaining a fake takes it from 1 to 2
  // and giving it back returns it to 1; one more Release leaves it at 1 and sets the flag. Nothing
  // is deleted at any count, because the fakes are plain members of one another and of the
  // fixture.
  ULONG ReleaseImpl() {
    if (_refs <= 1) {
      _overReleased = true;
      return _refs;
    }
    return --_refs;
  }
  // Both halves are needed: a release too many leaves the count at 1, so only the flag tells of
  // it. The flag is never cleared, so it also shows in later checks of the same test.
  bool Balanced() const { return _refs == 1 && !_overReleased; }

 private:
  ULONG _refs = 1;
  bool _overReleased = false;
};

// The COM interfaces leave AddRef and Release pure virtual, and Counted isn't derived from them,
// so each fake has to override both and pass them on.
#define QOM_FAKE_REFCOUNT                                            \
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); } \
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }

class FakeEndpoint final : public IAudioEndpointVolume, public Counted {
 public:
  // The starting values differ from the false and 0.2f that the tests set, so a set that did
  // nothing can't pass for one that worked.
  BOOL muted = TRUE;
  float level = 0.1f;
  HRESULT getResult = S_OK;
  HRESULT setResult = S_OK;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  QOM_FAKE_REFCOUNT
  HRESULT STDMETHODCALLTYPE SetMute(BOOL mute, LPCGUID) override {
    // A failing set leaves the old value, as the failure test checks through muted.
    if (SUCCEEDED(setResult)) muted = mute;
    return setResult;
  }
  HRESULT STDMETHODCALLTYPE GetMute(BOOL* mute) override {
    *mute = muted;
    // The value is written even when the result is a failure, so code that ignored the result
    // would read a believable value and fail the test.
    return getResult;
  }
  HRESULT STDMETHODCALLTYPE SetMasterVolumeLevelScalar(float value, LPCGUID) override {
    if (SUCCEEDED(setResult)) level = value;
    return setResult;
  }
  HRESULT STDMETHODCALLTYPE GetMasterVolumeLevelScalar(float* value) override {
    *value = level;
    return getResult;
  }
  // From here on the calls answer E_NOTIMPL. Code that came to depend on one of them would get a
  // failure, and this fake would need a real answer for it.
  HRESULT STDMETHODCALLTYPE RegisterControlChangeNotify(IAudioEndpointVolumeCallback*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UnregisterControlChangeNotify(IAudioEndpointVolumeCallback*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetChannelCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetMasterVolumeLevel(float, LPCGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMasterVolumeLevel(float*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetChannelVolumeLevel(UINT, float, LPCGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetChannelVolumeLevelScalar(UINT, float, LPCGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetChannelVolumeLevel(UINT, float*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetChannelVolumeLevelScalar(UINT, float*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetVolumeStepInfo(UINT*, UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE VolumeStepUp(LPCGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE VolumeStepDown(LPCGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryHardwareSupport(DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetVolumeRange(float*, float*, float*) override { return E_NOTIMPL; }
};

class FakeDevice final : public IMMDevice, public Counted {
 public:
  FakeEndpoint endpoint;
  HRESULT activateResult = S_OK;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  QOM_FAKE_REFCOUNT
  HRESULT STDMETHODCALLTYPE Activate(REFIID iid, DWORD, PROPVARIANT*, void** out) override {
    *out = nullptr;
    // Failures return before AddRefImpl, so a failed call hands out a null pointer and no
    // reference to give back.
    if (FAILED(activateResult)) return activateResult;
    // A wrong identifier gets no interface, so even the plain read test would fail on it.
    if (iid != kEndpointVolumeIid) return E_NOINTERFACE;
    // The pointer handed out carries a reference that the caller must release, as COM requires.
    endpoint.AddRefImpl();
    *out = static_cast<IAudioEndpointVolume*>(&endpoint);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD, IPropertyStore**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetId(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetState(DWORD*) override { return E_NOTIMPL; }
};

class FakeEnumerator final : public IMMDeviceEnumerator, public Counted {
 public:
  FakeDevice device;
  HRESULT endpointResult = S_OK;
  // Both start at values the code isn't expected to ask for. Finding eRender and eConsole later
  // proves that they were passed in.
  EDataFlow flow = eAll;
  ERole role = eCommunications;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  QOM_FAKE_REFCOUNT
  HRESULT STDMETHODCALLTYPE GetDefaultAudioEndpoint(EDataFlow dataFlow, ERole endpointRole, IMMDevice** out) override {
    *out = nullptr;
    flow = dataFlow;
    role = endpointRole;
    if (FAILED(endpointResult)) return endpointResult;
    device.AddRefImpl();
    *out = &device;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumAudioEndpoints(EDataFlow, DWORD, IMMDeviceCollection**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDevice(LPCWSTR, IMMDevice**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RegisterEndpointNotificationCallback(IMMNotificationClient*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UnregisterEndpointNotificationCallback(IMMNotificationClient*) override {
    return E_NOTIMPL;
  }
};

class EndpointVolumeTest : public ::testing::Test {
 protected:
  // Checks the whole chain, since each object is obtained through the one before it: enumerator,
  // device, endpoint.
  void ExpectBalanced() {
    EXPECT_TRUE(enumerator.Balanced());
    EXPECT_TRUE(enumerator.device.Balanced());
    EXPECT_TRUE(enumerator.device.endpoint.Balanced());
  }
  // The fakes and factoryResult are declared before volume, so they are built before it and
  // destroyed after it. The factory reaches them through this and would otherwise outlive them.
  FakeEnumerator enumerator;
  HRESULT factoryResult = S_OK;
  // The factory looks at factoryResult on each call, so a test can make it fail or work again
  // without building a new volume.
  CoreAudioEndpointVolume volume{[this](IMMDeviceEnumerator** out) {
    *out = nullptr;
    if (FAILED(factoryResult)) return factoryResult;
    enumerator.AddRefImpl();
    *out = &enumerator;
    return S_OK;
  }};
};

TEST_F(EndpointVolumeTest, ReadsAndSetsTheDefaultConsoleRenderDevice) {
  const std::optional<EndpointLevel> read = volume.Read();
  // The optional must hold a value before the next line dereferences it, so a failed read ends the
  // test here.
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, (EndpointLevel{true, 0.1f}));
  EXPECT_EQ(enumerator.flow, eRender);
  EXPECT_EQ(enumerator.role, eConsole);
  EXPECT_TRUE(volume.SetMuted(false));
  EXPECT_TRUE(volume.SetLevel(0.2f));
  EXPECT_EQ(enumerator.device.endpoint.muted, FALSE);
  EXPECT_EQ(enumerator.device.endpoint.level, 0.2f);
  // The volume object is still alive at this point, so balanced counts also mean that it keeps no
  // reference between calls.
  ExpectBalanced();
}

// Each step that can fail, failing: nothing read, nothing set, every
// reference given back.
TEST_F(EndpointVolumeTest, AMissingDeviceOrAFailingCallGivesNothing) {
  // Each row breaks one step and leaves the steps before it working. The last two rows fail get
  // and set together, because the loop expects reading and setting to fail in every case.
  const struct {
    const char* name;
    HRESULT factory, endpoint, activate, get, set;
  } cases[] = {
      {"no enumerator", REGDB_E_CLASSNOTREG, S_OK, S_OK, S_OK, S_OK},
      {"no device", S_OK, HRESULT_FROM_WIN32(ERROR_NOT_FOUND), S_OK, S_OK, S_OK},
      {"no volume", S_OK, S_OK, E_NOINTERFACE, S_OK, S_OK},
      {"read fails", S_OK, S_OK, S_OK, E_FAIL, E_FAIL},
      {"device gone", S_OK, S_OK, S_OK, AUDCLNT_E_DEVICE_INVALIDATED, AUDCLNT_E_DEVICE_INVALIDATED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same volume object serves all the cases. After "no enumerator" the next row has to reach
    // the device, so the factory must be asked again for each call.
    factoryResult = c.factory;
    enumerator.endpointResult = c.endpoint;
    enumerator.device.activateResult = c.activate;
    enumerator.device.endpoint.getResult = c.get;
    enumerator.device.endpoint.setResult = c.set;
    EXPECT_FALSE(volume.Read().has_value());
    EXPECT_FALSE(volume.SetMuted(false));
    EXPECT_FALSE(volume.SetLevel(0.2f));
    // The endpoint starts muted and SetMuted(false) was tried, so TRUE shows that the failed call
    // changed nothing.
    EXPECT_EQ(enumerator.device.endpoint.muted, TRUE);
    ExpectBalanced();
  }
}

// The system's own device, from a thread that sets up COM as it starts, as
// the scheduler's and a playback's threads do: whatever Wine implements,
// nothing breaks and what was read is put back.
TEST(SystemEndpointVolume, WorksFromAThreadOfTheMultithreadedApartment) {
  // COM is set up per thread, so a thread of its own keeps this apart from the thread that runs
  // the other tests. The join waits for it, so its checks count for this test.
  std::thread([] {
    // Must come before the first use of volume, which here has no fake factory and goes to the
    // system.
    InitializeComForThisThread();
    CoreAudioEndpointVolume volume;
    const std::optional<EndpointLevel> before = volume.Read();
    // A machine without a sound device gives no reading. The test then passes without checking
    // more.
    if (before) {
      // Only the values just read are written back, so the machine's sound stays as it was.
      volume.SetLevel(before->level);
      volume.SetMuted(before->muted);
      const std::optional<EndpointLevel> after = volume.Read();
      ASSERT_TRUE(after.has_value());
      EXPECT_EQ(after->muted, before->muted);
      // The level gets a small tolerance, since a device may round it to its own steps; the mute
      // state has to match exactly.
      EXPECT_NEAR(after->level, before->level, 0.01f);
    }
    UninitializeComForThisThread();
  }).join();
}

}  // namespace
}  // namespace qom
