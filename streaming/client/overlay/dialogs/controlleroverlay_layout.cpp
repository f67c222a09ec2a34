// The controller tray's layout document: the bar along the bottom with the button row, the
// power menu and the audio controls, the virtual-controller panel and the keyboard panel.
#include <cstring>

#include "streaming/client/overlay/dialogs/controlleroverlay.h"

namespace {

const char k_szControllerOverlayLayout[] = R"XML(<layout>
  <template id="button" width="60" height="60" width_mobile="70" height_mobile="70"
            background="zev_controlleroverlay_button_default" background_selected="zev_controlleroverlay_button_focused"
            background_pressed="zev_controlleroverlay_button_pressed" interactible="true"/>
  <template id="menu_button" width="250" height="40" width_mobile="284" height_mobile="44"
            background="zev_controlleroverlay_powerbutton_default" background_selected="zev_controlleroverlay_powerbutton_focused"
            background_pressed="zev_controlleroverlay_powerbutton_pressed" textsize="18" textsize_mobile="21" interactible="true"/>
  <template id="audio_button" width="28" height="28" background="zev_controlleroverlay_audiobutton_default"
            background_selected="zev_controlleroverlay_audiobutton_focused" background_pressed="zev_controlleroverlay_audiobutton_pressed"
            interactible="true"/>
  <template id="audio_slider" orientation="vertical" width="28" height="88" background="zev_controlleroverlay_audiotrack"
            thumb="zev_controlleroverlay_audioknob" thumbsize="16" progress="#286EAA" padding="14 6" interactible="true"
            navigable="false"/>
  <template id="controller_button" image_selected="controller_button" interactible="true"/>
  <element id="background" height="170" image="zev_controlleroverlay_bar">
    <anchor here="SW"/>
    <anchor here="SE"/>
    <elements>
      <element id="panel_buttons" visible="true">
        <elements>
          <element id="power_button" inherit="button" image="zev_controlleroverlay_iconpower_default"
                   image_selected="zev_controlleroverlay_iconpower_focus">
            <anchor here="W" x="30"/>
          </element>
          <vertical id="status_area" align="left" spacing="10" spacing_mobile="18">
            <anchor here="W" target="power_button" there="E" x="30"/>
            <elements>
              <horizontal spacing="10">
                <elements>
                  <element width="22" height="22" image="kelvo_logo"/>
                  <element id="status" textsize="12" textsize_mobile="20" textalign="left">
                    <anchor here="E" target="buttons" there="W" x="-30" anchor_y="false"/>
                  </element>
                </elements>
              </horizontal>
              <horizontal spacing="10">
                <elements>
                  <element id="FCT_host_avatar" width="22" height="22" visible="false"/>
                  <element id="FCT_host_label" textsize="12" textsize_mobile="20" visible="false"/>
                </elements>
              </horizontal>
            </elements>
          </vertical>
          <horizontal id="buttons" spacing="10" spacing_mobile="16">
            <anchor here="E" target="audio_controls" there="W" x="-40"/>
            <elements>
              <element id="button_paste" inherit="button" image="zev_controlleroverlay_iconpaste_default"
                       image_selected="zev_controlleroverlay_iconpaste_focus"/>
              <element id="button_record" inherit="button" image="zev_controlleroverlay_iconrecord_default"
                       image_selected="zev_controlleroverlay_iconrecord_focus"/>
              <element id="button_play" inherit="button" image="zev_controlleroverlay_iconplay_default"
                       image_selected="zev_controlleroverlay_iconplay_focus"/>
              <element id="button_performance_overlay" inherit="button" image="performance_overlay"/>
              <element id="button_controller" inherit="button" image="zev_controlleroverlay_iconcontroller_default"
                       image_selected="zev_controlleroverlay_iconcontroller_focus"/>
              <element id="button_mousemode" inherit="button" image="zev_controlleroverlay_iconcontrollermouse_default"
                       image_selected="zev_controlleroverlay_iconcontrollermouse_focus"/>
              <element id="button_mousespeed" inherit="button" image="zev_controlleroverlay_iconmousespeed2_default"
                       image_selected="zev_controlleroverlay_iconmousespeed2_focus"/>
              <element id="button_keyboard" inherit="button" image="zev_controlleroverlay_iconkeyboard_default"
                       image_selected="zev_controlleroverlay_iconkeyboard_focus"/>
              <element id="button_movemouse" inherit="button" image="zev_controlleroverlay_iconmovemouseoff_default"
                       image_selected="zev_controlleroverlay_iconmovemouseoff_focus"/>
            </elements>
          </horizontal>
          <vertical id="menu" spacing="4" spacing_mobile="5" visible="false">
            <anchor here="W" target="power_button" there="E" x="30"/>
            <elements>
              <element id="menu_stop_streaming" inherit="menu_button" text="menu_stop_streaming"/>
              <element id="menu_stop_game" inherit="menu_button" text="menu_stop_game"/>
              <element id="menu_cancel" inherit="menu_button" text="menu_cancel"/>
            </elements>
          </vertical>
          <element id="tooltip_area">
            <anchor here="NE" target="buttons" there="SE"/>
            <anchor here="SW"/>
          </element>
          <element id="tooltip" textsize="12" textsize_mobile="20" confine="tooltip_area">
            <anchor here="N" target="buttons" there="S" y="10"/>
          </element>
          <horizontal id="audio_controls" spacing="22">
            <anchor here="E" x="-30"/>
            <elements>
              <vertical spacing="4" spacing_mobile="6">
                <elements>
                  <slider id="volume_slider" inherit="audio_slider"/>
                  <element id="volume_button" inherit="audio_button" image="zev_controlleroverlay_volume_on"/>
                </elements>
              </vertical>
              <vertical spacing="4" spacing_mobile="6">
                <elements>
                  <slider id="microphone_slider" inherit="audio_slider"/>
                  <element id="microphone_button" inherit="audio_button" image="zev_controlleroverlay_mic_on"/>
                </elements>
              </vertical>
            </elements>
          </horizontal>
        </elements>
      </element>
      <element id="panel_controller" visible="false">
        <elements>
          <vertical align="left" spacing="2">
            <anchor here="W" x="48"/>
            <elements>
              <element text="controller_label" textsize="19" textsize_mobile="24"/>
              <element text="controller_instructions" textsize="19" textsize_mobile="24"/>
            </elements>
          </vertical>
          <element id="controller" width="452" height="312" image="controller_detailed">
            <anchor here="N"/>
            <elements>
              <element id="controller_guide_button" inherit="controller_button" width="48" height="48"><anchor here="NW" x="202" y="79"/></element>
              <element id="controller_back_button" inherit="controller_button" width="41" height="41"><anchor here="NW" x="163" y="84"/></element>
              <element id="controller_start_button" inherit="controller_button" width="41" height="41"><anchor here="NW" x="248" y="84"/></element>
              <element id="controller_left_stick_button" inherit="controller_button" width="48" height="48"><anchor here="NW" x="85" y="88"/></element>
              <element id="controller_right_stick_button" inherit="controller_button" width="48" height="48"><anchor here="NW" x="319" y="88"/></element>
              <element id="controller_left_shoulder_button" inherit="controller_button" width="41" height="41"><anchor here="NW" x="85.35" y="34"/></element>
              <element id="controller_right_shoulder_button" inherit="controller_button" width="41" height="41"><anchor here="NW" x="324" y="34"/></element>
              <element id="controller_left_trigger_button" inherit="controller_button" width="43" height="43"><anchor here="NW" x="85" y="17"/></element>
              <element id="controller_right_trigger_button" inherit="controller_button" width="43" height="43"><anchor here="NW" x="323" y="17"/></element>
            </elements>
          </element>
        </elements>
      </element>
      <element id="panel_keyboard" visible="false">
        <elements>
          <vertical align="left" spacing="2">
            <anchor here="W" x="48"/>
            <elements>
              <element text="keyboard_label" textsize="19" textsize_mobile="24"/>
              <element text="keyboard_instructions" textsize="19" textsize_mobile="24"/>
            </elements>
          </vertical>
          <keyboard id="keyboard" width="539.5" height="125" key_image="zev_controlleroverlay_keyboardbutton_default"
                    key_image_selected="zev_controlleroverlay_keyboardbutton_focused"
                    key_image_pressed="zev_controlleroverlay_keyboardbutton_pressed"/>
        </elements>
      </element>
    </elements>
  </element>
</layout>
)XML";

} // namespace

const char *GetControllerOverlayLayout(uint64 *pcub)
{
    *pcub = sizeof(k_szControllerOverlayLayout) - 1;
    return k_szControllerOverlayLayout;
}
