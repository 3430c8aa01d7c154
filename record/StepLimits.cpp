/*
 * Converts the two step texts back to numbers and throws at the first that is not above zero; with
 * both wrong, only the time step is reported.
 */
#include "record/StepLimits.h"

#include "base/TextConvert.h"

namespace DravikRecord {

void CheckSteps(const TRecordOptions& options, char separator) {
  const struct {
    const char* option;
    TControl edit;
    const char* what;
  } steps[] = {
      {"time-step", TControl::ViewStartDeltaTimeEdit, "шаг по времени"},
      {"grid-step", TControl::ViewConstQEdit, "шаг подсчета поверхности"},
  };
  for (const auto& step : steps) {
    // Negating the comparison refuses a NaN too, since NaN > 0 is false.
    const std::string& text = options.Panels.EditText(step.edit);
    // The texts were converted once already; -0 is refused with 0.
    if (!(DravikBase::TextToReal(text, separator) > 0)) {
      throw EUsageError(std::string("--") + step.option + ": " + step.what +
                        " должен быть больше нуля, а не «" + text + "»");
    }
  }
}

}  // namespace DravikRecord
