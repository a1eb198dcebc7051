// A combo box whose mouse wheel can be switched off; a switched-off wheel is
// taken without effect so it neither changes the selection nor scrolls the
// surrounding area. UI thread.
#pragma once

#include <QComboBox>
#include <memory>

class VLComboBoxPrivate;

class VLComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit VLComboBox(QWidget* parent = nullptr);
    ~VLComboBox() override;

    void setWheelEnabled(bool enabled);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    std::unique_ptr<VLComboBoxPrivate> d;
};
