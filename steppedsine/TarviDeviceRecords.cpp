// steppedsine/TarviDeviceRecords.cpp — between Tarvi's DeviceSettings and the shared shape.
#include "steppedsine/TarviDeviceRecords.h"
#include "core/CalibrationRanges.h"

#include "steppedsine/TarviSettings.h"

#include <cmath>

namespace tarvi {

::DeviceSettings ToSharedDeviceSettings(const DeviceSettings& d) {
    ::DeviceSettings s;
    s.LineInFSmV = d.LineInFSmV;
    // The right channel's full scale is not stored by Tarvi; it is worked out from the left value
    // and the channel difference on each conversion.
    s.RightLineInFSmV = RightInputFullScaleMv(d.LineInFSmV, d.LRdiffdB);
    s.LineOutFSmV = d.LineOutFSmV;
    s.LRdiffdB = d.LRdiffdB;
    s.ExtLeftGain = d.ExtLeftGain;
    s.ExtRightGain = d.ExtRightGain;
    s.PowerAmpGain = d.PowerAmpGain;
    s.MicSens = d.MicSens;
    s.UseMic = d.UseMic;
    s.MicChannel = d.micChannel;
    s.DeviceDriverType = d.DeviceDriverType;
    // The WDM device numbers fill the shared record's general device fields, while the ASIO number
    // has its own, so both choices survive a round trip whichever driver is selected.
    s.InpDeviceNum = d.WDMInpDeviceNum;
    s.OutDeviceNum = d.WDMOutDeviceNum;
    s.AsioDeviceNum = d.AsioDeviceNum;
    s.AsioDeviceName = d.AsioDeviceName;
    s.AsioNumInpCh = d.AsioNumInpCh;
    s.AsioNumOutCh = d.AsioNumOutCh;
    s.AsioInpOffset = d.AsioInpOffset;
    s.AsioOutOffset = d.AsioOutOffset;
    s.PcmFormat = d.PcmFormat;
    return s;
}

// The reverse of ToSharedDeviceSettings, except that RightLineInFSmV is not read back: a change to
// the right channel reaches Tarvi only through LRdiffdB. Fields of d not assigned here keep their
// values, so d must be the live record or a full copy. A field added to one function needs its
// counterpart in the other.
void TakeSharedDeviceSettings(const ::DeviceSettings& s, DeviceSettings& d) {
    d.LineInFSmV = s.LineInFSmV;
    d.LineOutFSmV = s.LineOutFSmV;
    d.LRdiffdB = s.LRdiffdB;
    d.ExtLeftGain = s.ExtLeftGain;
    d.ExtRightGain = s.ExtRightGain;
    d.PowerAmpGain = s.PowerAmpGain;
    d.MicSens = s.MicSens;
    d.UseMic = s.UseMic;
    d.micChannel = s.MicChannel;
    d.DeviceDriverType = s.DeviceDriverType;
    d.WDMInpDeviceNum = s.InpDeviceNum;
    d.WDMOutDeviceNum = s.OutDeviceNum;
    d.AsioDeviceNum = s.AsioDeviceNum;
    d.AsioDeviceName = s.AsioDeviceName;
    d.AsioNumInpCh = s.AsioNumInpCh;
    d.AsioNumOutCh = s.AsioNumOutCh;
    d.AsioInpOffset = s.AsioInpOffset;
    d.AsioOutOffset = s.AsioOutOffset;
    d.PcmFormat = s.PcmFormat;
}

}  // namespace tarvi
