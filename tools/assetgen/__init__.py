"""Builds the game's asset pack from assets/manifest/*.json.

Sections: main.py (driver, parallel jobs), draw.py (draws a picture entry) with pictures/ (the recipes by screen: kit.py, shared.py,
goods.py, then one file per screen), skeleton.py (Spine rigs and
atlases), particles.py, shapes.py, sound.py (voices, effects, music), fonts.py.
"""
