#pragma once

#include "model/base/ModelImage.h"
#include "task/tolvo/InterfaceTask.h"

#include <memory>
#include <string>

namespace task::tolvo {

// "/account/booking/" under the personal key: a deposit of the typed code.
// Available with a user. Result: data "booking", with "codeValue" and
// "tolvoBalance" (points), "url" only for an https web stage, "title", and
// "promotion" only when the reply's promotion has a headline: "headline",
// "subline" when given, and "images" when given, each image type mapped to
// {"type", "source": {definition: url}} with only http and https pictures
// (the picture loader reads local files too).
class BookingTask final : public InterfaceTask {
public:
    explicit BookingTask(std::string code);

    // The label of the button under the booking's success view.
    std::string getSuccessButtonText() const;

    // The pictures of a booking's promotion as image records, by type.
    static model::base::KeyedTable<std::shared_ptr<model::base::ModelImage>> promotionImages(
        const platform::Value& booking);

    bool isAvailable() const override;

protected:
    cipher::CryptedRequestData _createRequestData() override;
    bool _parseResponse(const platform::Value& response) override;

private:
    std::string _code;
};

} // namespace task::tolvo
